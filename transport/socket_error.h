#pragma once

#include <string>

// Windows Sockets error codes as the transport reports them, whatever the platform's numbering.
inline constexpr int Id_WSAEACCES = 10013;
inline constexpr int Id_WSAEINVAL = 10022;
inline constexpr int Id_WSAEWOULDBLOCK = 10035;
inline constexpr int Id_WSAENOTSOCK = 10038;
inline constexpr int Id_WSAEMSGSIZE = 10040;
inline constexpr int Id_WSAENOBUFS = 10055;
inline constexpr int Id_WSAEHOSTUNREACH = 10065;
inline constexpr int Id_WSAHOST_NOT_FOUND = 11001;

// The text of a code of the common table, or the empty text for a code outside it.
std::string SocketErrorText(int code);

// "Erreur de socket n° %d\r\n%s" filled with the code and the text.
std::string FormatSocketErrorMessage(int code, const std::string& text);
