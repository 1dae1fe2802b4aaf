/*
 * Converts IPv4 values in host byte order to and from text through THostAddress, and reads bounded
 * decimal numbers.
 */
#include "scan/address_text.h"

#include <algorithm>

#include "discovery/host_address.h"

namespace {

constexpr std::uint32_t kNumberCeiling = 1000;

}  // namespace

std::string AddressText(std::uint32_t address) {
    return THostAddress::Ipv4(address).Text();
}

std::optional<std::uint32_t> ReadDecimal(std::string_view text) {
    // Empty text is refused, as is any text of two or more digits that starts with 0: "0" reads,
    // but "08" does not.
    if (text.empty() || (text.size() > 1 && text.front() == '0')) {
        return std::nullopt;
    }
    std::uint32_t value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9') {
            return std::nullopt;
        }
        // Capping at 1000 after each digit keeps value * 10 far from overflow: "99999" reads as
        // 1000.
        value = std::min(value * 10 + static_cast<std::uint32_t>(c - '0'), kNumberCeiling);
    }
    return value;
}

std::optional<std::uint32_t> ReadDottedQuad(std::string_view text) {
    const std::optional<THostAddress> address = THostAddress::Parse(text);
    return address && address->IsIpv4() ? std::optional(address->Ipv4Value()) : std::nullopt;
}
