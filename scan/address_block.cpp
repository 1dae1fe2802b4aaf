/*
 * Networks of either family, kept as an address with every bit past the prefix cleared, plus the
 * prefix. Of masks through Masked, and Contains masks the candidate the same way and then
 * compares, so host bits and scope never matter. ReadAddressBlock parses text and passes the
 * result into Of.
 */
#include "scan/address_block.h"

#include <algorithm>
#include <limits>

#include "scan/address_text.h"

namespace {

constexpr int kIpv4Bits = 32;
constexpr int kIpv6Bits = 128;
constexpr int kOctetBits = 8;

// The address with every bit past the first `prefix` cleared, and its scope dropped.
THostAddress Masked(const THostAddress& address, int prefix) {
    THostAddress::TOctets octets = address.Ipv6Octets();
    for (std::size_t i = 0; i < octets.size(); ++i) {
        // These are the bits of octet i that lie inside the prefix. 0xFF00 shifted right by that
        // many leaves that many high bits in the low octet, so prefix 20 gives the masks FF, FF,
        // F0 and 00.
        const int kept = std::clamp(prefix - static_cast<int>(i) * kOctetBits, 0, kOctetBits);
        octets[i] &= static_cast<std::uint8_t>(0xFF00u >> kept);
    }
    // The IPv4 value is read back from octets 0 to 3, which are the octets the prefix bits were
    // counted from.
    if (address.IsIpv4()) {
        return THostAddress::Ipv4(static_cast<std::uint32_t>(octets[0]) << 24 | octets[1] << 16 |
                                  octets[2] << 8 | octets[3]);
    }
    return THostAddress::Ipv6(octets);
}

}  // namespace

int AddressBits(THostAddress::TFamily family) {
    return family == THostAddress::TFamily::Ipv4 ? kIpv4Bits : kIpv6Bits;
}

TAddressBlock TAddressBlock::Of(const THostAddress& address, int prefix) {
    return {Masked(address, prefix), prefix};
}

TAddressBlock TAddressBlock::OfBroadcast(std::uint32_t address, std::uint32_t broadcast) {
    // The limited broadcast stands for a /31 or /32, not for every network.
    const THostAddress host = THostAddress::Ipv4(address);
    for (int prefix = kIpv4Bits; prefix > 0 && broadcast != ~std::uint32_t{0}; --prefix) {
        const TAddressBlock block = Of(host, prefix);
        if (block.At(block.Size() - 1) == THostAddress::Ipv4(broadcast)) {
            return block;
        }
    }
    return Of(host, kIpv4Bits);
}

bool TAddressBlock::Contains(const THostAddress& address) const {
    return address.Family() == Network.Family() && Masked(address, Prefix) == Network;
}

std::uint64_t TAddressBlock::Size() const {
    const int hostBits = AddressBits(Network.Family()) - Prefix;
    // A /24 gives 256. A count of 2^64 does not fit, so any larger block saturates.
    return hostBits >= 64 ? std::numeric_limits<std::uint64_t>::max()
                          : std::uint64_t{1} << hostBits;
}

THostAddress TAddressBlock::At(std::uint64_t offset) const {
    if (Network.IsIpv4()) {
        return THostAddress::Ipv4(Network.Ipv4Value() | static_cast<std::uint32_t>(offset));
    }
    THostAddress::TOctets octets = Network.Ipv6Octets();
    // The host bits are clear, so ORing offset in from the last octet backward adds it: 0x1234
    // sets the last two octets to 0x12 and 0x34.
    for (std::size_t i = octets.size(); i-- > 0 && offset != 0; offset >>= kOctetBits) {
        octets[i] |= static_cast<std::uint8_t>(offset & 0xFF);
    }
    return THostAddress::Ipv6(octets);
}

std::string TAddressBlock::Text() const {
    return Network.Text() + "/" + std::to_string(Prefix);
}

std::optional<TAddressBlock> ReadAddressBlock(std::string_view text) {
    const std::size_t slash = text.find('/');
    if (slash == std::string_view::npos) {
        return std::nullopt;
    }
    const std::optional<THostAddress> address = THostAddress::Parse(text.substr(0, slash));
    // Leading zeros are refused and huge numbers read as 1000, so the bound check below rejects
    // them.
    const std::optional<std::uint32_t> prefix = ReadDecimal(text.substr(slash + 1));
    if (!address || !prefix ||
        *prefix > static_cast<std::uint32_t>(AddressBits(address->Family()))) {
        return std::nullopt;
    }
    return TAddressBlock::Of(*address, static_cast<int>(*prefix));
}
