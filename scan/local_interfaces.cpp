#include "scan/local_interfaces.h"

#include "snmp/ip_address.h"

namespace {

// A /31 mask: from there on the subnet has no address left for a broadcast (RFC 3021).
constexpr std::uint32_t kPointToPointMask = 0xFFFFFFFEu;

}  // namespace

std::uint32_t SubnetBroadcast(std::uint32_t address, std::uint32_t netmask) {
    if (netmask >= kPointToPointMask) {
        return kLimitedBroadcast;
    }
    return address | ~netmask;
}
