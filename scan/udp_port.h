#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "scan/datagram_port.h"
#include "transport/id_stack_usage.h"
#include "transport/socket_handle.h"
#include "transport/socket_list.h"

// The scan's sockets: one on every interface, then one bound to each local link's address, whose
// limited broadcasts leave by that link. Raises the socket layer's error when they cannot be
// opened.
class TUdpPort : public TDatagramPort {
  public:
    TUdpPort(const std::vector<std::uint32_t>& linkAddresses, bool broadcast);

    void Send(std::size_t binding, const THostAddress& address, const std::string& octets) override;
    std::vector<TDatagram> Receive(std::chrono::milliseconds wait) override;

  private:
    void ReadAll(TIdSocketHandle& binding, std::vector<TDatagram>& datagrams);

    TIdStackUsage FStackUsage;  // the socket layer lives as long as the port
    std::vector<std::unique_ptr<TIdSocketHandle>> FBindings;
    TIdSocketList FWaitSet;
};
