#include "snmp/ip_address.h"

#include <cstdint>

#include "snmp/ber_writer.h"
#include "snmp/dotted_number.h"
#include "snmp/parse_integer.h"

namespace {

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

void WriteIpTextToOctets(TBerWriter& writer, std::string_view text) {
    for (int i = 0; i < kIpAddressOctets - 1; ++i) {
        writer.Octet(LowOctet(TakeDottedNumber(text)));
    }
    // The last octet reads all that remains, dots included, as one number.
    writer.Octet(LowOctet(ParseInteger(text, 0)));
}
