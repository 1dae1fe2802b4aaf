/*
 * Supplies the Linux stack on top of the BSD base: getaddrinfo lookups, shutdown and close, errno
 * translated to socket codes, and an IPv6 probe.
 */
#include "transport/id_stack_unix.h"

#include <netdb.h>

#include <cerrno>
#include <memory>
#include <vector>

#include "transport/exception.h"
#include "transport/socket_error.h"
#include "transport/socket_error_unix.h"

std::unique_ptr<TIdStack> NewPlatformStack() {
    return std::make_unique<TIdStackUnix>();
}

std::vector<std::string> TIdStackUnix::AddressesOfHost(const std::string& host,
                                                       TIdIPVersion ipVersion) {
    addrinfo hints{};
    hints.ai_family = AddressFamily(ipVersion);
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = AI_IDN;
    addrinfo* answers = nullptr;
    // Giving a stream socket type keeps getaddrinfo from listing each address once per socket
    // type.
    const int result = ::getaddrinfo(host.c_str(), nullptr, &hints, &answers);
    if (result != 0) {
        // errno is saved before anything else runs, because it is raised only when the lookup
        // result maps to Id_LookupSystemError.
        const int systemError = errno;
        const int code = LookupErrorToSocketError(result);
        if (code == Id_LookupSystemError) {
            RaiseLastOSError(systemError);
        }
        RaiseSocketError(code);
    }
    // The answer list is freed on every exit, including when AnswerAddress raises for a family it
    // does not know.
    const std::unique_ptr<addrinfo, decltype(&::freeaddrinfo)> owner(answers, &::freeaddrinfo);
    std::vector<std::string> addresses;
    for (const addrinfo* answer = answers; answer != nullptr; answer = answer->ai_next) {
        addresses.push_back(AnswerAddress(answer->ai_addr, answer->ai_addrlen, ipVersion));
    }
    return addresses;
}

void TIdStackUnix::ShutdownSocket(TIdStackSocketHandle handle) {
    OsShutdown(handle, SHUT_RDWR);
}

void TIdStackUnix::CloseOSSocket(TIdStackSocketHandle handle) {
    OsClose(handle);
}

int TIdStackUnix::WSGetLastError() {
    return SocketErrorFromErrno(errno);
}

bool TIdStackUnix::SupportsIPv6() {
    // The probe socket is closed at once; only whether it could be created matters.
    const TIdStackSocketHandle probe = OsSocket(AF_INET6, SOCK_DGRAM, 0);
    if (probe == Id_INVALID_SOCKET) {
        return false;
    }
    OsClose(probe);
    return true;
}
