#pragma once

// The system's socket headers: address records, byte order, inet_pton.
#ifdef _WIN32
#include <winsock2.h>
#include <ws2tcpip.h>
#else
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#endif
#include <sys/types.h>

#include <cstddef>

// The operating system's socket calls that the common transport code needs; only the files named
// after a system (_unix, _windows) call the system. Each call returns the system's result; on
// failure (-1) the stack's WSGetLastError gives the cause.

// An OS socket as the platform gives it; the value for no socket is the platform's own.
#ifdef _WIN32
using TIdStackSocketHandle = SOCKET;
inline constexpr TIdStackSocketHandle Id_INVALID_SOCKET = INVALID_SOCKET;
#else
using TIdStackSocketHandle = int;
inline constexpr TIdStackSocketHandle Id_INVALID_SOCKET = -1;
#endif

TIdStackSocketHandle OsSocket(int family, int type, int protocol);
int OsSetSockOpt(TIdStackSocketHandle handle, int level, int name, const void* value,
                 socklen_t length);
int OsGetSockOpt(TIdStackSocketHandle handle, int level, int name, void* value, socklen_t* length);
int OsBind(TIdStackSocketHandle handle, const sockaddr_storage& address, socklen_t length);
int OsGetSockName(TIdStackSocketHandle handle, sockaddr_storage& address);
ssize_t OsSendTo(TIdStackSocketHandle handle, const void* data, std::size_t size, int flags,
                 const sockaddr_storage& address, socklen_t length);

// Receives one datagram and its sender. A datagram longer than `size` is lost and the call fails
// with the platform's "message too long"; a socket whose receiving side was shut down fails
// instead of reporting an empty datagram without sender.
ssize_t OsRecvFrom(TIdStackSocketHandle handle, void* data, std::size_t size, int flags,
                   sockaddr_storage& sender);

// Waits until one of `count` sockets is readable (data, an error to fetch, or shut down), at most
// timeoutMs (< 0: without limit). Returns the number readable, 0 when the time ran out or a
// signal cut the wait short, -1 on failure; a number that is no open socket is a failure whose
// cause is "not a socket".
int OsWaitReadable(const TIdStackSocketHandle* handles, std::size_t count, int timeoutMs);

int OsShutdown(TIdStackSocketHandle handle, int how);
int OsClose(TIdStackSocketHandle handle);
