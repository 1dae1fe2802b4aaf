#include <winsock2.h>
// SendARP's declarations need those of Winsock first.
#include <iphlpapi.h>

#include "discovery/neighbour_table_windows.h"

std::optional<TMacAddress> ResolveNeighbourWith(std::uint32_t address, TSendArpCall sendArp) {
    TMacAddress mac{};
    unsigned long length = mac.size();
    if (sendArp(address, 0, mac.data(), &length) != NO_ERROR) {
        return std::nullopt;
    }
    return mac;
}

TNeighbourLookup ResolveNeighbour(std::uint32_t address) {
    return {ResolveNeighbourWith(address, &::SendARP), {}};
}
