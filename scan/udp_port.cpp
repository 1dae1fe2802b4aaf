#include "scan/udp_port.h"

#include "discovery/discovery_request.h"
#include "scan/address_text.h"
#include "transport/id_exception.h"
#include "transport/id_stack.h"
#include "transport/platform_socket.h"
#include "transport/socket_error.h"

namespace {

// Room for any UDP datagram over IPv4.
constexpr std::size_t kDatagramRoom = 65536;
// What the system holds for us while we are busy: a whole swarm's answers to one broadcast.
constexpr int kReceiveBufferOctets = 4 * 1024 * 1024;
// Requests waiting for the kernel to resolve their neighbour count against the send buffer; a
// sweep of a large on-link block keeps thousands waiting, and a full buffer blocks the loop.
constexpr int kSendBufferOctets = 4 * 1024 * 1024;

}  // namespace

TUdpPort::TUdpPort(const std::vector<std::uint32_t>& linkAddresses, bool broadcast) {
    std::vector<std::string> addresses{""};
    for (const std::uint32_t address : linkAddresses) {
        addresses.push_back(AddressText(address));
    }
    for (const std::string& address : addresses) {
        auto binding = std::make_unique<TIdSocketHandle>();
        binding->SetIP(address);
        binding->SetReceiveBufferSize(kReceiveBufferOctets);
        binding->SetBroadcastEnabled(broadcast);
        binding->AllocateSocket();
        binding->Bind();
        TIdStack::SharedStack()->SetSocketOption(binding->Handle(), SOL_SOCKET, SO_SNDBUF,
                                                 kSendBufferOctets);
        FWaitSet.Add(binding->Handle());
        FBindings.push_back(std::move(binding));
    }
}

void TUdpPort::Send(std::size_t binding, const THostAddress& address, const std::string& octets) {
    FBindings[binding]->SendTo(address.Text(), kAgentPort, TIdBytes(octets.begin(), octets.end()),
                               Id_IPv4);
}

std::vector<TDatagramPort::TDatagram> TUdpPort::Receive(std::chrono::milliseconds wait) {
    std::vector<TDatagram> datagrams;
    if (FWaitSet.SelectRead(static_cast<int>(wait.count()))) {
        for (const auto& binding : FBindings) {
            ReadAll(*binding, datagrams);
        }
    }
    return datagrams;
}

void TUdpPort::ReadAll(TIdSocketHandle& binding, std::vector<TDatagram>& datagrams) {
    TIdBytes buffer;
    while (binding.Select(0)) {
        buffer.resize(kDatagramRoom);
        std::string ip;
        std::uint16_t port = 0;
        TIdIPVersion version = Id_IPv4;
        try {
            buffer.resize(static_cast<std::size_t>(binding.RecvFrom(buffer, ip, port, version)));
        } catch (const EIdSocketError&) {
            continue;  // lost on the way (too long, or an error the system queued)
        }
        if (const std::optional<THostAddress> from = THostAddress::Parse(ip)) {
            datagrams.push_back({*from, std::string(buffer.begin(), buffer.end())});
        }
    }
}
