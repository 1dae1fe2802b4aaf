#pragma once

#include <string>

// The system's own words for a socket failure that the transport reports by its Windows Sockets
// code (EIdSocketError::LastError), in the system's language: on Linux strerror of the errno value
// the code stands for, or gai_strerror for a failed name lookup; FormatMessage on Windows.
std::string SocketErrorSystemText(int socketErrorCode);
