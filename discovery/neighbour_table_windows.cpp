#include <winsock2.h>
#include <ws2ipdef.h>
// The IP helper's declarations need those of Winsock first.
#include <iphlpapi.h>
#include <netioapi.h>

#include <cstring>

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

// The IP helper's resolution of an IPv6 neighbour: its table, else neighbour discovery.
TNeighbourLookup ResolveIpv6Neighbour(const THostAddress& address) {
    MIB_IPNET_ROW2 row{};
    row.Address.si_family = AF_INET6;
    row.Address.Ipv6.sin6_family = AF_INET6;
    std::memcpy(&row.Address.Ipv6.sin6_addr, address.Octets(), address.OctetCount());
    row.Address.Ipv6.sin6_scope_id = address.ScopeId();
    row.InterfaceIndex = address.ScopeId();
    if (::ResolveIpNetEntry2(&row, nullptr) != NO_ERROR ||
        row.PhysicalAddressLength != sizeof(TMacAddress)) {
        return {};
    }
    TMacAddress mac{};
    std::memcpy(mac.data(), row.PhysicalAddress, mac.size());
    return {mac, {}, row.InterfaceIndex};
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
