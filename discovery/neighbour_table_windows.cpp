#include <winsock2.h>
#include <ws2ipdef.h>
// The IP helper's declarations need those of Winsock first.
#include <iphlpapi.h>
#include <netioapi.h>

#include <chrono>
#include <cstring>
#include <memory>
#include <thread>

#include "discovery/neighbour_table_windows.h"

std::optional<TMacAddress> ResolveNeighbourWith(std::uint32_t address, TSendArpCall sendArp) {
    TMacAddress mac{};
    unsigned long length = mac.size();
    if (sendArp(address, 0, mac.data(), &length) != NO_ERROR) {
        return std::nullopt;
    }
    return mac;
}

namespace {

using TClock = std::chrono::steady_clock;

// How often the table is read again while a neighbour is being resolved.
constexpr std::chrono::milliseconds kTablePollInterval{20};

struct TTableFree {
    void operator()(MIB_IPNET_TABLE2* table) const { ::FreeMibTable(table); }
};

// The system's IPv6 neighbour table. GetIpNetTable2, since Wine answers it with an error where it
// aborts the process in ResolveIpNetEntry2 and GetIpNetEntry2.
std::unique_ptr<MIB_IPNET_TABLE2, TTableFree> Ipv6Neighbours() {
    MIB_IPNET_TABLE2* table = nullptr;
    if (::GetIpNetTable2(AF_INET6, &table) != NO_ERROR) {
        return nullptr;
    }
    return std::unique_ptr<MIB_IPNET_TABLE2, TTableFree>(table);
}

// The row of `address` (on its scope's link, for a link-local one) that holds a MAC.
TNeighbourLookup FindIpv6Neighbour(const MIB_IPNET_TABLE2& table, const THostAddress& address) {
    for (ULONG i = 0; i < table.NumEntries; ++i) {
        const MIB_IPNET_ROW2& row = table.Table[i];
        const bool same =
            std::memcmp(&row.Address.Ipv6.sin6_addr, address.Octets(), address.OctetCount()) == 0 &&
            (address.ScopeId() == 0 || row.InterfaceIndex == address.ScopeId());
        if (same && row.State >= NlnsProbe && row.PhysicalAddressLength == sizeof(TMacAddress)) {
            TMacAddress mac{};
            std::memcpy(mac.data(), row.PhysicalAddress, mac.size());
            return {mac, {}, row.InterfaceIndex};
        }
    }
    return {};
}

// One empty datagram to the discard port: the system resolves the neighbour to send it.
void ProvokeIpv6Resolution(const THostAddress& address) {
    WSADATA data;
    if (::WSAStartup(MAKEWORD(2, 2), &data) != 0) {
        return;
    }
    const SOCKET datagram = ::socket(AF_INET6, SOCK_DGRAM, IPPROTO_UDP);
    if (datagram != INVALID_SOCKET) {
        sockaddr_in6 target{};
        target.sin6_family = AF_INET6;
        target.sin6_port = htons(kDiscardPort);
        std::memcpy(&target.sin6_addr, address.Octets(), address.OctetCount());
        target.sin6_scope_id = address.ScopeId();
        ::sendto(datagram, "", 0, 0, reinterpret_cast<const sockaddr*>(&target), sizeof target);
        ::closesocket(datagram);
    }
    ::WSACleanup();
}

// The table, else the neighbour discovery that a datagram starts, read until the neighbour
// answers or the wait is over; at once nothing where the table cannot be read (Wine).
TNeighbourLookup ResolveIpv6Neighbour(const THostAddress& address) {
    auto table = Ipv6Neighbours();
    if (!table) {
        return {};
    }
    if (TNeighbourLookup known = FindIpv6Neighbour(*table, address); known.Mac) {
        return known;
    }
    ProvokeIpv6Resolution(address);
    const TClock::time_point deadline = TClock::now() + kNeighbourResolveTimeout;
    while (TClock::now() < deadline) {
        std::this_thread::sleep_for(kTablePollInterval);
        if ((table = Ipv6Neighbours())) {
            if (TNeighbourLookup found = FindIpv6Neighbour(*table, address); found.Mac) {
                return found;
            }
        }
    }
    return {};
}

}  // namespace

TNeighbourLookup ResolveNeighbour(const THostAddress& address) {
    if (!address.IsIpv4()) {
        return ResolveIpv6Neighbour(address);
    }
    // SendARP and GetBestInterface take the address in network byte order: its octets as they
    // stand.
    std::uint32_t networkOrder = 0;
    std::memcpy(&networkOrder, address.Octets(), sizeof networkOrder);
    TNeighbourLookup lookup{ResolveNeighbourWith(networkOrder, &::SendARP), {}};
    DWORD index = 0;
    if (lookup.Mac && ::GetBestInterface(networkOrder, &index) == NO_ERROR) {
        lookup.Interface = index;
    }
    return lookup;
}
