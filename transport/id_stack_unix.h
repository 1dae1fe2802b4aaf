#pragma once

#include "transport/id_stack_bsd.h"

// The stack on Linux: socket calls are linked directly, so nothing has to be started or loaded.
class TIdStackUnix : public TIdStackBSDBase {
  public:
    TIdStackUnix() = default;

    // getaddrinfo accepts internationalized names itself, so no conversion comes first.
    std::vector<std::string> AddressesOfHost(const std::string& host,
                                             TIdIPVersion ipVersion) override;
    // Shutting down both directions wakes a thread waiting on the socket at once; closing alone
    // would not.
    void ShutdownSocket(TIdStackSocketHandle handle) override;
    void CloseOSSocket(TIdStackSocketHandle handle) override;
    // errno as the Windows Sockets code of the same meaning.
    int WSGetLastError() override;
    // True when an IPv6 datagram socket can be created.
    bool SupportsIPv6() override;
};
