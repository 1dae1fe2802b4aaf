#include <climits>

#include "transport/platform_socket.h"

namespace {

// Winsock counts in int: a size beyond it cannot be one datagram anyway, and is refused as too
// long by the call itself.
int WinsockSize(std::size_t size) {
    return size > INT_MAX ? INT_MAX : static_cast<int>(size);
}

}  // namespace

TIdStackSocketHandle OsSocket(int family, int type, int protocol) {
    return ::socket(family, type, protocol);
}

int OsSetSockOpt(TIdStackSocketHandle handle, int level, int name, const void* value,
                 socklen_t length) {
    return ::setsockopt(handle, level, name, static_cast<const char*>(value), length);
}

int OsGetSockOpt(TIdStackSocketHandle handle, int level, int name, void* value, socklen_t* length) {
    return ::getsockopt(handle, level, name, static_cast<char*>(value), length);
}

int OsBind(TIdStackSocketHandle handle, const sockaddr_storage& address, socklen_t length) {
    return ::bind(handle, reinterpret_cast<const sockaddr*>(&address), length);
}

int OsGetSockName(TIdStackSocketHandle handle, sockaddr_storage& address) {
    int length = sizeof address;
    return ::getsockname(handle, reinterpret_cast<sockaddr*>(&address), &length);
}

ssize_t OsSendTo(TIdStackSocketHandle handle, const void* data, std::size_t size, int flags,
                 const sockaddr_storage& address, socklen_t length) {
    return ::sendto(handle, static_cast<const char*>(data), WinsockSize(size), flags,
                    reinterpret_cast<const sockaddr*>(&address), length);
}

ssize_t OsRecvFrom(TIdStackSocketHandle handle, void* data, std::size_t size, int flags,
                   sockaddr_storage& sender) {
    // Windows itself reports an oversize datagram as WSAEMSGSIZE and drops the rest of it.
    int length = sizeof sender;
    return ::recvfrom(handle, static_cast<char*>(data), WinsockSize(size), flags,
                      reinterpret_cast<sockaddr*>(&sender), &length);
}

int OsWaitReadable(const TIdStackSocketHandle* handles, std::size_t count, int timeoutMs) {
    // An fd_set holds up to FD_SETSIZE (64) sockets, as many as a wait set.
    fd_set readable;
    FD_ZERO(&readable);
    for (std::size_t i = 0; i < count; ++i) {
        FD_SET(handles[i], &readable);
    }
    timeval limit{timeoutMs / 1000, (timeoutMs % 1000) * 1000};
    // The first argument is ignored by Windows; select reports a closed socket as WSAENOTSOCK.
    return ::select(0, &readable, nullptr, nullptr, timeoutMs < 0 ? nullptr : &limit);
}

int OsShutdown(TIdStackSocketHandle handle, int how) {
    return ::shutdown(handle, how);
}

int OsClose(TIdStackSocketHandle handle) {
    return ::closesocket(handle);
}
