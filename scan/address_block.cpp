#include "scan/address_block.h"

#include "scan/address_text.h"

namespace {

constexpr int kAddressBits = 32;

}  // namespace

TAddressBlock TAddressBlock::Of(std::uint32_t address, int prefix) {
    TAddressBlock block{0, prefix};
    block.Network = address & block.Mask();
    return block;
}

TAddressBlock TAddressBlock::OfBroadcast(std::uint32_t address, std::uint32_t broadcast) {
    // The limited broadcast stands for a /31 or /32, not for every network.
    for (int prefix = kAddressBits; prefix > 0 && broadcast != ~std::uint32_t{0}; --prefix) {
        const TAddressBlock block = Of(address, prefix);
        if (block.Last() == broadcast) {
            return block;
        }
    }
    return Of(address, kAddressBits);
}

std::uint32_t TAddressBlock::Mask() const {
    return Prefix == 0 ? 0 : ~std::uint32_t{0} << (kAddressBits - Prefix);
}

bool TAddressBlock::Contains(std::uint32_t address) const {
    return (address & Mask()) == Network;
}

bool TAddressBlock::Contains(const THostAddress& address) const {
    return address.IsIpv4() && Contains(address.Ipv4Value());
}

std::uint32_t TAddressBlock::Last() const {
    return Network | ~Mask();
}

std::string TAddressBlock::Text() const {
    return AddressText(Network) + "/" + std::to_string(Prefix);
}

std::optional<TAddressBlock> ReadAddressBlock(std::string_view text) {
    const std::size_t slash = text.find('/');
    if (slash == std::string_view::npos) {
        return std::nullopt;
    }
    const std::optional<std::uint32_t> address = ReadDottedQuad(text.substr(0, slash));
    const std::optional<std::uint32_t> prefix = ReadDecimal(text.substr(slash + 1));
    if (!address || !prefix || *prefix > kAddressBits) {
        return std::nullopt;
    }
    return TAddressBlock::Of(*address, static_cast<int>(*prefix));
}
