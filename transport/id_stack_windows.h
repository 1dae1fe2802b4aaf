#pragma once

#include "transport/id_stack_bsd.h"

// The stack on Windows, over Winsock 2, whose calls are linked directly. The socket library is
// started by the first stack of the process and stays started until the process ends.
class TIdStackWindows : public TIdStackBSDBase {
  public:
    // Starts the socket library the first time; a failure raises EIdStackInitializationFailed,
    // and the next creation tries again.
    TIdStackWindows();

    // Before Windows 8 (6.2) the lookup takes no internationalized name: it is converted to its
    // ASCII form first, where the system offers the conversion.
    std::vector<std::string> AddressesOfHost(const std::string& host,
                                             TIdIPVersion ipVersion) override;
    // Only closing a socket wakes a thread waiting on it in select: the socket is closed at once,
    // after its sending direction is shut down, and nothing is left for the second step.
    void ShutdownSocket(TIdStackSocketHandle handle) override;
    void CloseOSSocket(TIdStackSocketHandle handle) override;
    // WSAGetLastError, with the status that stands for an unreachable host as 10065.
    int WSGetLastError() override;
    // Whether the protocol catalogue holds an IPv6 transport; asks at every call.
    bool SupportsIPv6() override;
};
