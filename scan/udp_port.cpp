#include "scan/udp_port.h"

#include <thread>

#include "discovery/discovery_request.h"
#include "transport/id_exception.h"
#include "transport/id_stack.h"
#include "transport/platform_socket.h"
#include "transport/socket_error.h"

namespace {

// Room for any UDP datagram.
constexpr std::size_t kDatagramRoom = 65536;
// What the system holds for us while we are busy: a whole swarm's answers to one broadcast.
constexpr int kReceiveBufferOctets = 4 * 1024 * 1024;
// Requests waiting for the kernel to resolve their neighbour count against the send buffer; a
// sweep of a large on-link block keeps thousands waiting, and a full buffer blocks the loop.
constexpr int kSendBufferOctets = 4 * 1024 * 1024;

TIdIPVersion VersionOf(const THostAddress& address) {
    return address.IsIpv4() ? Id_IPv4 : Id_IPv6;
}

// The text the socket layer takes: an IPv6 address with its scope as the zone's number.
std::string SocketText(const THostAddress& address) {
    if (address.ScopeId() == 0) {
        return address.Text();
    }
    return address.Text() + "%" + std::to_string(address.ScopeId());
}

}  // namespace

TUdpPort::TUdpPort(const std::vector<THostAddress>& linkAddresses, bool broadcast)
    : FBroadcast(broadcast) {
    for (const THostAddress& address : linkAddresses) {
        FLinks.push_back(address.IsIpv4() ? &Open(Id_IPv4, address.Text(), broadcast)
                                          : &Open(Id_IPv6, "", false, address.ScopeId()));
    }
}

TIdSocketHandle& TUdpPort::Open(TIdIPVersion version, const std::string& ip, bool broadcast,
                                std::uint32_t link) {
    auto socket = std::make_unique<TIdSocketHandle>();
    socket->SetIPVersion(version);
    socket->SetIP(ip);
    socket->SetReceiveBufferSize(kReceiveBufferOctets);
    socket->SetBroadcastEnabled(broadcast);
    socket->AllocateSocket();
    socket->Bind();
    TIdStack* const stack = TIdStack::SharedStack();
    stack->SetSocketOption(socket->Handle(), SOL_SOCKET, SO_SNDBUF, kSendBufferOctets);
    if (link != 0) {
        // Multicasts leave by the link's interface even where the system overlooks the scope.
        stack->SetSocketOption(socket->Handle(), IPPROTO_IPV6, IPV6_MULTICAST_IF,
                               static_cast<int>(link));
    }
    FWaitSet.Add(socket->Handle());
    FBindings.push_back({std::move(socket), link});
    return *FBindings.back().Socket;
}

void TUdpPort::Send(std::size_t binding, const THostAddress& address, const std::string& octets) {
    TIdSocketHandle* socket = binding != 0 ? FLinks[binding - 1] : FAny[address.IsIpv4() ? 0 : 1];
    if (socket == nullptr && address.IsIpv4()) {
        socket = FAny[0] = &Open(Id_IPv4, "", FBroadcast);
    } else if (socket == nullptr) {
        socket = FAny[1] = &Open(Id_IPv6, "", false);
    }
    socket->SendTo(SocketText(address), kAgentPort, TIdBytes(octets.begin(), octets.end()),
                   VersionOf(address));
}

std::vector<TDatagramPort::TDatagram> TUdpPort::Receive(std::chrono::milliseconds wait) {
    std::vector<TDatagram> datagrams;
    if (FBindings.empty()) {
        std::this_thread::sleep_for(wait);  // nothing sent yet, nothing to hear
        return datagrams;
    }
    if (FWaitSet.SelectRead(static_cast<int>(wait.count()))) {
        for (const TBinding& binding : FBindings) {
            ReadAll(binding, datagrams);
        }
    }
    return datagrams;
}

void TUdpPort::ReadAll(const TBinding& binding, std::vector<TDatagram>& datagrams) {
    TIdBytes buffer;
    while (binding.Socket->Select(0)) {
        buffer.resize(kDatagramRoom);
        std::string ip;
        std::uint16_t port = 0;
        TIdIPVersion version = Id_IPv4;
        try {
            buffer.resize(
                static_cast<std::size_t>(binding.Socket->RecvFrom(buffer, ip, port, version)));
        } catch (const EIdSocketError&) {
            continue;  // lost on the way (too long, or an error the system queued)
        }
        std::optional<THostAddress> from = THostAddress::Parse(ip);
        if (from && from->IsLinkLocal()) {
            from = THostAddress::Ipv6(from->Ipv6Octets(), binding.Link);
        }
        if (from) {
            datagrams.push_back({*from, std::string(buffer.begin(), buffer.end())});
        }
    }
}
