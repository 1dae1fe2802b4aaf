#pragma once

#include <poll.h>
#include <sys/socket.h>
#include <sys/types.h>

#include <cstddef>
#include <string>

// The operating system's socket calls, and nothing else: every other transport file is free of
// them. Each call returns the system's result; on failure (-1) errno holds the cause.

// An OS socket as the platform gives it; all bits set stands for no socket.
using TIdStackSocketHandle = int;
inline constexpr TIdStackSocketHandle Id_INVALID_SOCKET = -1;

TIdStackSocketHandle OsSocket(int family, int type, int protocol);
int OsSetSockOpt(TIdStackSocketHandle handle, int level, int name, const void* value,
                 socklen_t length);
int OsGetSockOpt(TIdStackSocketHandle handle, int level, int name, void* value, socklen_t* length);
int OsBind(TIdStackSocketHandle handle, const sockaddr_storage& address, socklen_t length);
int OsGetSockName(TIdStackSocketHandle handle, sockaddr_storage& address);
ssize_t OsSendTo(TIdStackSocketHandle handle, const void* data, std::size_t size, int flags,
                 const sockaddr_storage& address, socklen_t length);

// Receives one datagram and its sender. A datagram longer than `size` is lost and the call fails
// with EMSGSIZE; a socket whose receiving side was shut down fails with ESHUTDOWN instead of
// reporting an empty datagram without sender.
ssize_t OsRecvFrom(TIdStackSocketHandle handle, void* data, std::size_t size, int flags,
                   sockaddr_storage& sender);

// timeoutMs < 0 waits without limit.
int OsPoll(pollfd* handles, std::size_t count, int timeoutMs);
int OsShutdown(TIdStackSocketHandle handle, int how);
int OsClose(TIdStackSocketHandle handle);

// getaddrinfo (internationalized names accepted) with hints holding only the family and the
// socket type; on success (0) `first` holds the first answer's address, else the EAI code.
int OsLookup(const std::string& host, int family, int socketType, sockaddr_storage& first);
