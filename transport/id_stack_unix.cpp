#include "transport/id_stack_unix.h"

#include <cerrno>

#include "transport/exception.h"
#include "transport/socket_error.h"

std::string TIdStackUnix::AddressOfHost(const std::string& host, TIdIPVersion ipVersion) {
    // The lookup accepts internationalized names itself, so no conversion comes first.
    sockaddr_storage first{};
    const int result = OsLookup(host, AddressFamily(ipVersion), SOCK_STREAM, first);
    if (result != 0) {
        const int systemError = errno;
        const int code = LookupErrorToSocketError(result);
        if (code == Id_LookupSystemError) {
            RaiseLastOSError(systemError);
        }
        RaiseSocketError(code);
    }
    std::string ip;
    std::uint16_t port = 0;
    TIdIPVersion answerVersion = ipVersion;
    ReadSockAddr(first, ip, port, answerVersion);
    return ip;
}

void TIdStackUnix::Bind(TIdStackSocketHandle handle, const std::string& ip, std::uint16_t port,
                        TIdIPVersion ipVersion) {
    sockaddr_storage address;
    const socklen_t length = FillSockAddr(address, ip, port, ipVersion);
    CheckForSocketError(OsBind(handle, address, length));
}

void TIdStackUnix::ShutdownSocket(TIdStackSocketHandle handle) {
    OsShutdown(handle, SHUT_RDWR);
}

void TIdStackUnix::CloseOSSocket(TIdStackSocketHandle handle) {
    OsClose(handle);
}

void TIdStackUnix::GetSocketName(TIdStackSocketHandle handle, std::string& ip, std::uint16_t& port,
                                 TIdIPVersion& ipVersion) {
    sockaddr_storage address{};
    CheckForSocketError(OsGetSockName(handle, address));
    ReadSockAddr(address, ip, port, ipVersion);
}

int TIdStackUnix::WSGetLastError() {
    return SocketErrorFromErrno(errno);
}

std::string TIdStackUnix::WSTranslateSocketErrorMsg(int code) {
    if (code == Id_WSAHOST_NOT_FOUND) {
        return FormatSocketErrorMessage(code, "Hôte non trouvé.");
    }
    return TIdStackBSDBase::WSTranslateSocketErrorMsg(code);
}

bool TIdStackUnix::SupportsIPv6() {
    const TIdStackSocketHandle probe = OsSocket(AF_INET6, SOCK_DGRAM, 0);
    if (probe == Id_INVALID_SOCKET) {
        return false;
    }
    OsClose(probe);
    return true;
}

TIdStackSocketHandle TIdStackUnix::WSSocket(int family, int socketType, int protocol) {
    return OsSocket(family, socketType, protocol);
}

int TIdStackUnix::WSGetSocketOption(TIdStackSocketHandle handle, int level, int name, void* value,
                                    socklen_t& length) {
    return OsGetSockOpt(handle, level, name, value, &length);
}

int TIdStackUnix::WSSetSocketOption(TIdStackSocketHandle handle, int level, int name,
                                    const void* value, socklen_t length) {
    return OsSetSockOpt(handle, level, name, value, length);
}

ssize_t TIdStackUnix::RecvFrom(TIdStackSocketHandle handle, void* data, std::size_t size, int flags,
                               sockaddr_storage& sender) {
    return OsRecvFrom(handle, data, size, flags, sender);
}

ssize_t TIdStackUnix::WSSendTo(TIdStackSocketHandle handle, const void* data, std::size_t size,
                               int flags, const std::string& ip, std::uint16_t port,
                               TIdIPVersion ipVersion) {
    sockaddr_storage address;
    const socklen_t length = FillSockAddr(address, ip, port, ipVersion);
    return OsSendTo(handle, data, size, flags, address, length);
}
