#pragma once

// Linux reports socket failures as errno values and lookup failures as EAI codes; the transport
// reports both as the Windows codes of the same meaning.

// Result of LookupErrorToSocketError for a lookup that failed in the system (EAI_SYSTEM).
inline constexpr int Id_LookupSystemError = -1;

// The Windows Sockets code of the same meaning as an errno value; an errno without counterpart
// passes unchanged.
int SocketErrorFromErrno(int errnoValue);

// The code reported for a failed getaddrinfo (an EAI_* value), or Id_LookupSystemError.
int LookupErrorToSocketError(int eaiCode);
