#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "scan/datagram_port.h"
#include "transport/id_stack_usage.h"
#include "transport/socket_handle.h"
#include "transport/socket_list.h"

// The scan's sockets: one on every interface for each family, opened at the family's first
// request; then one for each local link: bound to an IPv4 address, whose limited broadcast then
// leaves by its interface, or, for an IPv6 link (the scope of its link-local address), one that
// sends what goes to a link-local or multicast address out of that link and tells the link of
// the link-local senders it hears. Raises the socket layer's error when they cannot be opened.
class TUdpPort : public TDatagramPort {
  public:
    // `broadcast`: the IPv4 sockets may send broadcasts.
    TUdpPort(const std::vector<THostAddress>& linkAddresses, bool broadcast);

    // Binding 0 is the socket on every interface of the address's family.
    void Send(std::size_t binding, const THostAddress& address, const std::string& octets) override;
    std::vector<TDatagram> Receive(std::chrono::milliseconds wait) override;

  private:
    struct TBinding {
        std::unique_ptr<TIdSocketHandle> Socket;
        // The interface of an IPv6 link's socket: the link of the link-local senders it hears,
        // which the system's address text leaves out.
        std::uint32_t Link = 0;
    };
    TIdSocketHandle& Open(TIdIPVersion version, const std::string& ip, bool broadcast,
                          std::uint32_t link = 0);
    void ReadAll(const TBinding& binding, std::vector<TDatagram>& datagrams);

    TIdStackUsage FStackUsage;  // the socket layer lives as long as the port
    const bool FBroadcast;
    TIdSocketHandle* FAny[2] = {nullptr, nullptr};  // IPv4's and IPv6's socket on every interface
    std::vector<TIdSocketHandle*> FLinks;           // by binding, from 1
    std::vector<TBinding> FBindings;
    TIdSocketList FWaitSet;
};
