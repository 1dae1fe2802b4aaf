#include "scan/table_rows.h"

#include <charconv>
#include <vector>

#include "scan/address_text.h"
#include "snmp/oid_order.h"

namespace {

using TArcs = std::vector<std::uint32_t>;
using TFamily = THostAddress::TFamily;

// How an index writes an address's family: InetAddressType in the IP tables, the IANA address
// family in LLDP's, which number IPv4 and IPv6 alike. The zoned types (3 and 4) are not read:
// their zone is an interface of the agent's, nothing a request could leave by.
constexpr std::uint32_t kUnknownType = 0;
constexpr std::uint32_t kIpv4Type = 1;
constexpr std::uint32_t kIpv6Type = 2;
constexpr std::size_t kIpv4Length = 4;
constexpr std::uint32_t kLargestOctet = 255;
constexpr std::uint32_t kLongestIpv4Prefix = 32;
// inetCidrRouteType, ipCidrRouteType and ipRouteType: a route to a network of the agent's own
// (direct, in ipRouteType).
constexpr int kLocalRoute = 3;

std::size_t OctetCount(TFamily family) {
    return static_cast<std::size_t>(AddressBits(family)) / 8;
}

// The arcs from `at` as an address of `family`, when there are enough and each is an octet.
std::optional<THostAddress> AddressAt(const TArcs& arcs, std::size_t at, TFamily family) {
    const std::size_t length = OctetCount(family);
    if (arcs.size() < at + length) {
        return std::nullopt;
    }
    THostAddress::TOctets octets{};
    std::uint32_t ipv4 = 0;  // the value, when the family is IPv4
    for (std::size_t i = 0; i < length; ++i) {
        if (arcs[at + i] > kLargestOctet) {
            return std::nullopt;
        }
        octets[i] = static_cast<std::uint8_t>(arcs[at + i]);
        ipv4 = (ipv4 << 8) | arcs[at + i];
    }
    return family == TFamily::Ipv4 ? THostAddress::Ipv4(ipv4) : THostAddress::Ipv6(octets);
}

std::optional<THostAddress> Ipv4At(const TArcs& arcs, std::size_t at) {
    return AddressAt(arcs, at, TFamily::Ipv4);
}

std::optional<TFamily> FamilyOfType(std::uint32_t type) {
    switch (type) {
        case kIpv4Type:
            return TFamily::Ipv4;
        case kIpv6Type:
            return TFamily::Ipv6;
        default:
            return std::nullopt;
    }
}

// An address written from `at` as its type, its length and its octets, and where it ends.
struct TTypedAddress {
    THostAddress Address;
    std::size_t End = 0;
};
std::optional<TTypedAddress> TypedAddressAt(const TArcs& arcs, std::size_t at) {
    if (arcs.size() < at + 2) {
        return std::nullopt;
    }
    const std::optional<TFamily> family = FamilyOfType(arcs[at]);
    if (!family || arcs[at + 1] != OctetCount(*family)) {
        return std::nullopt;
    }
    const std::optional<THostAddress> address = AddressAt(arcs, at + 2, *family);
    if (!address) {
        return std::nullopt;
    }
    return TTypedAddress{*address, at + 2 + OctetCount(*family)};
}

// A typed address that ends the index exactly.
std::optional<THostAddress> LastTypedAddressAt(const TArcs& arcs, std::size_t at) {
    const std::optional<TTypedAddress> typed = TypedAddressAt(arcs, at);
    return typed && typed->End == arcs.size() ? std::optional(typed->Address) : std::nullopt;
}

// The unknown type with no octets, ending the index: how a route may write that it has no next
// hop.
bool IsUnknownAddressAt(const TArcs& arcs, std::size_t at) {
    return arcs.size() == at + 2 && arcs[at] == kUnknownType && arcs[at + 1] == 0;
}

// The length of a contiguous IPv4 mask; none for another.
std::optional<int> PrefixLength(std::uint32_t mask) {
    int length = 0;
    while (length < static_cast<int>(kLongestIpv4Prefix) && (mask & (0x80000000U >> length)) != 0) {
        ++length;
    }
    const std::uint32_t contiguous = length == 0 ? 0 : ~0U << (kLongestIpv4Prefix - length);
    return mask == contiguous ? std::optional<int>(length) : std::nullopt;
}

bool IsLocal(const TMIBValue& value) {
    int type = 0;
    const auto [end, error] =
        std::from_chars(value.Text.data(), value.Text.data() + value.Text.size(), type);
    return error == std::errc() && end == value.Text.data() + value.Text.size() &&
           type == kLocalRoute;
}

// A next hop of 0.0.0.0 or :: is none: every octet is zero, whichever the family.
std::optional<THostAddress> NextHop(const std::optional<THostAddress>& address) {
    return address && address->Ipv6Octets() != THostAddress::TOctets{} ? address : std::nullopt;
}

std::optional<TRoute> InetCidrRoute(const TArcs& index, const TMIBValue& value) {
    const std::optional<TTypedAddress> destination = TypedAddressAt(index, 0);
    if (!destination || index.size() <= destination->End + 1) {
        return std::nullopt;
    }
    const std::uint32_t prefix = index[destination->End];
    const std::size_t policyAt = destination->End + 1;
    if (prefix > static_cast<std::uint32_t>(AddressBits(destination->Address.Family())) ||
        index[policyAt] > index.size()) {
        return std::nullopt;
    }
    const std::size_t nextHopAt = policyAt + 1 + index[policyAt];
    const std::optional<THostAddress> nextHop = LastTypedAddressAt(index, nextHopAt);
    if (!nextHop && !IsUnknownAddressAt(index, nextHopAt)) {
        return std::nullopt;
    }
    return TRoute{TAddressBlock::Of(destination->Address, static_cast<int>(prefix)),
                  NextHop(nextHop), IsLocal(value)};
}

std::optional<TRoute> IpCidrRoute(const TArcs& index, const TMIBValue& value) {
    constexpr std::size_t kMaskAt = kIpv4Length;
    constexpr std::size_t kNextHopAt = 2 * kIpv4Length + 1;  // after the type of service
    if (index.size() != kNextHopAt + kIpv4Length) {
        return std::nullopt;
    }
    const std::optional<THostAddress> destination = Ipv4At(index, 0);
    const std::optional<THostAddress> mask = Ipv4At(index, kMaskAt);
    const std::optional<THostAddress> nextHop = Ipv4At(index, kNextHopAt);
    const std::optional<int> prefix = mask ? PrefixLength(mask->Ipv4Value()) : std::nullopt;
    if (!destination || !prefix || !nextHop) {
        return std::nullopt;
    }
    return TRoute{TAddressBlock::Of(*destination, *prefix), NextHop(nextHop), IsLocal(value)};
}

// An IpAddress value, which reads as dotted decimal.
std::optional<THostAddress> Ipv4Value(const TMIBValue& value) {
    const std::optional<std::uint32_t> address = ReadDottedQuad(value.Text);
    return address ? std::optional(THostAddress::Ipv4(*address)) : std::nullopt;
}

}  // namespace

std::optional<THostAddress> ArpNeighbour(const std::string& oid) {
    if (const auto index = OidIndexUnder(oid, kIpNetToPhysicalPhysAddress)) {
        return LastTypedAddressAt(*index, 1);  // after ifIndex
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
    const std::optional<THostAddress> address = LastTypedAddressAt(*index, kAddressAt);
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
    const std::optional<THostAddress> destination = Ipv4At(*index, 1);
    if (!destination) {
        return std::nullopt;
    }
    switch ((*index)[0]) {
        case kNextHopColumn:
            FParts[*destination].NextHop = NextHop(Ipv4Value(value));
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
            return TRoute{TAddressBlock::Of(*destination, *prefix),
                          *route.Connected ? std::nullopt : route.NextHop, *route.Connected};
        }
        default:
            break;
    }
    return std::nullopt;
}

std::optional<THostAddress> OwnAddress(const std::string& oid) {
    const auto index = OidIndexUnder(oid, kIpAdEntAddr);
    if (!index || index->size() != kIpv4Length) {
        return std::nullopt;
    }
    return Ipv4At(*index, 0);
}
