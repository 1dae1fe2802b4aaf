#pragma once

// The system's own socket calls, for the tests' peers and checks: independent of the code under
// test, which lends them only its system headers and handle type.

#ifndef _WIN32
#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#endif

#include <string>

// The system's socket headers and its socket handle type.
#include "transport/platform_socket.h"

using TRawSocket = TIdStackSocketHandle;
inline constexpr TRawSocket kNoRawSocket = Id_INVALID_SOCKET;

// A new datagram socket of the family, or the system's invalid value.
inline TRawSocket RawSocket(int family) {
#ifdef _WIN32
    // Winsock serves a process only once started, and a peer may exist before any stack does.
    static const bool started = [] {
        WSADATA data;
        return ::WSAStartup(MAKEWORD(2, 2), &data) == 0;
    }();
    static_cast<void>(started);
#endif
    return ::socket(family, SOCK_DGRAM, 0);
}

inline void RawClose(TRawSocket handle) {
#ifdef _WIN32
    ::closesocket(handle);
#else
    ::close(handle);
#endif
}

// The system's text for the last socket failure of the calling thread.
inline std::string RawErrorText() {
#ifdef _WIN32
    return "Winsock error " + std::to_string(::WSAGetLastError());
#else
    return std::strerror(errno);
#endif
}

// Whether a datagram is waiting within timeoutMs.
inline bool RawWaitReadable(TRawSocket handle, int timeoutMs) {
#ifdef _WIN32
    WSAPOLLFD wait{handle, POLLRDNORM, 0};
    return ::WSAPoll(&wait, 1, timeoutMs) == 1;
#else
    pollfd wait{handle, POLLIN, 0};
    return ::poll(&wait, 1, timeoutMs) == 1;
#endif
}

// A socket-level option as the system reports it, -1 when it cannot be read.
inline int RawSocketOption(TRawSocket handle, int option) {
    int value = -1;
    socklen_t length = sizeof value;
    if (::getsockopt(handle, SOL_SOCKET, option, reinterpret_cast<char*>(&value), &length) != 0) {
        return -1;
    }
    return value;
}

// Whether the number is an open socket.
inline bool RawIsOpen(TRawSocket handle) {
    return RawSocketOption(handle, SO_TYPE) != -1;
}
