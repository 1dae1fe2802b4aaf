#include "transport/platform_socket.h"

#include <netdb.h>
#include <sys/uio.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

TIdStackSocketHandle OsSocket(int family, int type, int protocol) {
    // Not inherited by programs the process starts.
    return ::socket(family, type | SOCK_CLOEXEC, protocol);
}

int OsSetSockOpt(TIdStackSocketHandle handle, int level, int name, const void* value,
                 socklen_t length) {
    return ::setsockopt(handle, level, name, value, length);
}

int OsGetSockOpt(TIdStackSocketHandle handle, int level, int name, void* value, socklen_t* length) {
    return ::getsockopt(handle, level, name, value, length);
}

int OsBind(TIdStackSocketHandle handle, const sockaddr_storage& address, socklen_t length) {
    return ::bind(handle, reinterpret_cast<const sockaddr*>(&address), length);
}

int OsGetSockName(TIdStackSocketHandle handle, sockaddr_storage& address) {
    socklen_t length = sizeof address;
    return ::getsockname(handle, reinterpret_cast<sockaddr*>(&address), &length);
}

ssize_t OsSendTo(TIdStackSocketHandle handle, const void* data, std::size_t size, int flags,
                 const sockaddr_storage& address, socklen_t length) {
    // A send to a peer that went away must fail, not end the process.
    return ::sendto(handle, data, size, flags | MSG_NOSIGNAL,
                    reinterpret_cast<const sockaddr*>(&address), length);
}

ssize_t OsRecvFrom(TIdStackSocketHandle handle, void* data, std::size_t size, int flags,
                   sockaddr_storage& sender) {
    iovec room{data, size};
    msghdr message{};
    message.msg_name = &sender;
    message.msg_namelen = sizeof sender;
    message.msg_iov = &room;
    message.msg_iovlen = 1;
    const ssize_t count = ::recvmsg(handle, &message, flags);
    if (count < 0) {
        return count;
    }
    // Linux cuts an oversize datagram silently; it is reported as too long instead, and lost.
    if ((message.msg_flags & MSG_TRUNC) != 0) {
        errno = EMSGSIZE;
        return -1;
    }
    // A real datagram always names its sender; an empty answer without one means the receiving
    // side was shut down, which must not pass for an empty datagram.
    if (count == 0 && message.msg_namelen == 0) {
        errno = ESHUTDOWN;
        return -1;
    }
    return count;
}

int OsPoll(pollfd* handles, std::size_t count, int timeoutMs) {
    return ::poll(handles, count, timeoutMs);
}

int OsShutdown(TIdStackSocketHandle handle, int how) {
    return ::shutdown(handle, how);
}

int OsClose(TIdStackSocketHandle handle) {
    return ::close(handle);
}

int OsLookup(const std::string& host, int family, int socketType, sockaddr_storage& first) {
    addrinfo hints{};
    hints.ai_family = family;
    hints.ai_socktype = socketType;
    hints.ai_flags = AI_IDN;
    addrinfo* answers = nullptr;
    const int result = ::getaddrinfo(host.c_str(), nullptr, &hints, &answers);
    if (result != 0) {
        return result;
    }
    first = {};
    std::memcpy(&first, answers->ai_addr, answers->ai_addrlen);
    ::freeaddrinfo(answers);
    return 0;
}
