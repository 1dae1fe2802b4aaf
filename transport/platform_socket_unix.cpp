#include <poll.h>
#include <sys/uio.h>
#include <unistd.h>

#include <cerrno>

#include "transport/platform_socket.h"
#include "transport/socket_list.h"

namespace {

// What select counts as readable: data, an error to fetch, or a socket shut down meanwhile.
constexpr short kReadable = POLLIN | POLLERR | POLLHUP;

}  // namespace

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

int OsWaitReadable(const TIdStackSocketHandle* handles, std::size_t count, int timeoutMs) {
    // poll, not select: select on a descriptor numbered 1024 or more is undefined.
    pollfd waits[Id_MaxSocketsInSet];
    for (std::size_t i = 0; i < count; ++i) {
        waits[i] = pollfd{handles[i], POLLIN, 0};
    }
    const int result = ::poll(waits, count, timeoutMs < 0 ? -1 : timeoutMs);
    if (result < 0) {
        // A signal is no failure of the wait: "nothing yet", and the caller waits again.
        return errno == EINTR ? 0 : result;
    }
    int readable = 0;
    for (std::size_t i = 0; i < count; ++i) {
        if ((waits[i].revents & POLLNVAL) != 0) {
            errno = ENOTSOCK;
            return -1;
        }
        readable += (waits[i].revents & kReadable) != 0 ? 1 : 0;
    }
    return readable;
}

int OsShutdown(TIdStackSocketHandle handle, int how) {
    return ::shutdown(handle, how);
}

int OsClose(TIdStackSocketHandle handle) {
    return ::close(handle);
}
