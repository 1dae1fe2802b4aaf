#include "snmp/ip_address.h"

#include <algorithm>
#include <cstdint>

#include "snmp/ber_writer.h"
#include "snmp/dotted_number.h"
#include "snmp/parse_integer.h"

namespace {

// What a part that is no number reads as: below every part.
constexpr std::int32_t kNoPart = -1;
constexpr std::int32_t kLargestPart = 255;

std::uint8_t LowOctet(std::int32_t number) {
    return static_cast<std::uint8_t>(static_cast<std::uint32_t>(number) & 0xFF);
}

}  // namespace

std::string IpTextToOctets(std::string_view text) {
    std::string out;
    {
        TBerWriter writer(out, kIpAddressOctets);
        WriteIpTextToOctets(writer, text);
    }  // the writer cuts `out` to what it wrote
    return out;
}

std::optional<TIpv4Octets> ReadIpv4Text(std::string_view text) {
    TIpv4Octets octets{};
    for (std::uint8_t& octet : octets) {
        const std::size_t end = std::min(text.find('.'), text.size());
        const std::int32_t part = ParseInteger(text.substr(0, end), kNoPart);
        if (part < 0 || part > kLargestPart) {
            return std::nullopt;
        }
        octet = static_cast<std::uint8_t>(part);
        text.remove_prefix(end < text.size() ? end + 1 : end);
    }
    if (!text.empty()) {
        return std::nullopt;
    }
    return octets;
}

void WriteIpTextToOctets(TBerWriter& writer, std::string_view text) {
    for (int i = 0; i < kIpAddressOctets - 1; ++i) {
        writer.Octet(LowOctet(TakeDottedNumber(text)));
    }
    // The last octet reads all that remains, dots included, as one number.
    writer.Octet(LowOctet(ParseInteger(text, 0)));
}
