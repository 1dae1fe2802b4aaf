#pragma once

#include <string>

// Windows Sockets error codes as the transport reports them, whatever the platform's numbering.
inline constexpr int Id_WSAEACCES = 10013;
inline constexpr int Id_WSAEINVAL = 10022;
inline constexpr int Id_WSAEWOULDBLOCK = 10035;
inline constexpr int Id_WSAENOTSOCK = 10038;
inline constexpr int Id_WSAEMSGSIZE = 10040;
inline constexpr int Id_WSAENOBUFS = 10055;
inline constexpr int Id_WSAHOST_NOT_FOUND = 11001;

// Result of LookupErrorToSocketError for a lookup that failed in the system (EAI_SYSTEM).
inline constexpr int Id_LookupSystemError = -1;

// The Windows Sockets code of the same meaning as an errno value; an errno without counterpart
// passes unchanged.
int SocketErrorFromErrno(int errnoValue);

// The code reported for a failed getaddrinfo (an EAI_* value), or Id_LookupSystemError.
int LookupErrorToSocketError(int eaiCode);

// The text of a code of the common table, or the empty text for a code outside it.
std::string SocketErrorText(int code);

// "Erreur de socket n° %d\r\n%s" filled with the code and the text.
std::string FormatSocketErrorMessage(int code, const std::string& text);
