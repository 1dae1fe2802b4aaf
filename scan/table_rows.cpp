#include "scan/table_rows.h"

#include <charconv>
#include <vector>

#include "scan/address_text.h"
#include "snmp/oid_order.h"

namespace {

using TArcs = std::vector<std::uint32_t>;

constexpr std::uint32_t kIpv4Type = 1;
constexpr std::uint32_t kIpv4Length = 4;
constexpr std::uint32_t kLargestOctet = 255;
constexpr std::uint32_t kLongestPrefix = 32;
// inetCidrRouteType, ipCidrRouteType and ipRouteType: a route to a network of the agent's own
// (direct, in ipRouteType).
constexpr int kLocalRoute = 3;

// The four arcs from `at` as an address, when each is an octet.
std::optional<std::uint32_t> Ipv4At(const TArcs& arcs, std::size_t at) {
    if (arcs.size() < at + kIpv4Length) {
        return std::nullopt;
    }
    std::uint32_t address = 0;
    for (std::size_t i = at; i < at + kIpv4Length; ++i) {
        if (arcs[i] > kLargestOctet) {
            return std::nullopt;
        }
        address = (address << 8) | arcs[i];
    }
    return address;
}

// An address written as its type, its length and its octets, ending exactly at the index's end.
std::optional<std::uint32_t> TypedIpv4At(const TArcs& arcs, std::size_t at) {
    if (arcs.size() != at + 2 + kIpv4Length || arcs[at] != kIpv4Type ||
        arcs[at + 1] != kIpv4Length) {
        return std::nullopt;
    }
    return Ipv4At(arcs, at + 2);
}

// The length of a contiguous mask; none for another.
std::optional<int> PrefixLength(std::uint32_t mask) {
    int length = 0;
    while (length < static_cast<int>(kLongestPrefix) && (mask & (0x80000000U >> length)) != 0) {
        ++length;
    }
    const std::uint32_t contiguous = length == 0 ? 0 : ~0U << (kLongestPrefix - length);
    return mask == contiguous ? std::optional<int>(length) : std::nullopt;
}

bool IsLocal(const TMIBValue& value) {
    int type = 0;
    const auto [end, error] =
        std::from_chars(value.Text.data(), value.Text.data() + value.Text.size(), type);
    return error == std::errc() && end == value.Text.data() + value.Text.size() &&
           type == kLocalRoute;
}

// A next hop of 0.0.0.0 is none.
std::optional<std::uint32_t> NextHop(std::optional<std::uint32_t> address) {
    return address && *address != 0 ? address : std::nullopt;
}

std::optional<TRoute> InetCidrRoute(const TArcs& index, const TMIBValue& value) {
    constexpr std::size_t kPrefixAt = 2 + kIpv4Length;
    constexpr std::size_t kPolicyAt = kPrefixAt + 1;
    if (index.size() <= kPolicyAt || index[0] != kIpv4Type || index[1] != kIpv4Length ||
        index[kPrefixAt] > kLongestPrefix || index[kPolicyAt] > index.size()) {
        return std::nullopt;
    }
    const std::optional<std::uint32_t> destination = Ipv4At(index, 2);
    const std::optional<std::uint32_t> nextHop =
        TypedIpv4At(index, kPolicyAt + 1 + index[kPolicyAt]);
    if (!destination || !nextHop) {
        return std::nullopt;
    }
    return TRoute{*destination, static_cast<int>(index[kPrefixAt]), NextHop(nextHop),
                  IsLocal(value)};
}

std::optional<TRoute> IpCidrRoute(const TArcs& index, const TMIBValue& value) {
    constexpr std::size_t kMaskAt = kIpv4Length;
    constexpr std::size_t kNextHopAt = 2 * kIpv4Length + 1;  // after the type of service
    if (index.size() != kNextHopAt + kIpv4Length) {
        return std::nullopt;
    }
    const std::optional<std::uint32_t> destination = Ipv4At(index, 0);
    const std::optional<std::uint32_t> mask = Ipv4At(index, kMaskAt);
    const std::optional<std::uint32_t> nextHop = Ipv4At(index, kNextHopAt);
    const std::optional<int> prefix = mask ? PrefixLength(*mask) : std::nullopt;
    if (!destination || !prefix || !nextHop) {
        return std::nullopt;
    }
    return TRoute{*destination, *prefix, NextHop(nextHop), IsLocal(value)};
}

}  // namespace

std::optional<std::uint32_t> ArpNeighbour(const std::string& oid) {
    if (const auto index = OidIndexUnder(oid, kIpNetToPhysicalPhysAddress)) {
        return TypedIpv4At(*index, 1);  // after ifIndex
    }
    if (const auto index = OidIndexUnder(oid, kIpNetToMediaPhysAddress);
        index && index->size() == 1 + kIpv4Length) {
        return Ipv4At(*index, 1);
    }
    return std::nullopt;
}

std::optional<TLldpAddress> LldpManagementAddress(const std::string& oid) {
    constexpr std::size_t kAddressAt = 3;  // after time mark, local port and remote index
    const auto index = OidIndexUnder(oid, kLldpRemManAddrIfSubtype);
    if (!index || index->size() < kAddressAt) {
        return std::nullopt;
    }
    const std::optional<std::uint32_t> address = TypedIpv4At(*index, kAddressAt);
    if (!address) {
        return std::nullopt;
    }
    return TLldpAddress{{(*index)[1], (*index)[2]}, *address};
}

std::optional<TLldpKey> LldpNeighbourOfName(const std::string& oid) {
    const auto index = OidIndexUnder(oid, kLldpRemSysName);
    if (!index || index->size() != 3) {
        return std::nullopt;
    }
    return TLldpKey{(*index)[1], (*index)[2]};
}

std::optional<TRoute> RouteOfRow(const std::string& oid, const TMIBValue& value) {
    if (const auto index = OidIndexUnder(oid, kInetCidrRouteType)) {
        return InetCidrRoute(*index, value);
    }
    if (const auto index = OidIndexUnder(oid, kIpCidrRouteType)) {
        return IpCidrRoute(*index, value);
    }
    return std::nullopt;
}

std::optional<TRoute> TIpRouteRows::Row(const std::string& oid, const TMIBValue& value) {
    constexpr std::uint32_t kNextHopColumn = 7;
    constexpr std::uint32_t kTypeColumn = 8;
    constexpr std::uint32_t kMaskColumn = 11;
    const auto index = OidIndexUnder(oid, kIpRouteEntry);
    if (!index || index->size() != 1 + kIpv4Length) {
        return std::nullopt;
    }
    const std::optional<std::uint32_t> destination = Ipv4At(*index, 1);
    if (!destination) {
        return std::nullopt;
    }
    switch ((*index)[0]) {
        case kNextHopColumn:
            FParts[*destination].NextHop = NextHop(ReadDottedQuad(value.Text));
            break;
        case kTypeColumn:
            FParts[*destination].Connected = IsLocal(value);
            break;
        case kMaskColumn: {
            const auto parts = FParts.find(*destination);
            const std::optional<std::uint32_t> mask = ReadDottedQuad(value.Text);
            const std::optional<int> prefix = mask ? PrefixLength(*mask) : std::nullopt;
            if (parts == FParts.end() || !parts->second.Connected || !prefix) {
                break;
            }
            const TParts route = parts->second;
            FParts.erase(parts);
            return TRoute{*destination, *prefix, *route.Connected ? std::nullopt : route.NextHop,
                          *route.Connected};
        }
        default:
            break;
    }
    return std::nullopt;
}

std::optional<std::uint32_t> OwnAddress(const std::string& oid) {
    const auto index = OidIndexUnder(oid, kIpAdEntAddr);
    if (!index || index->size() != kIpv4Length) {
        return std::nullopt;
    }
    return Ipv4At(*index, 0);
}
