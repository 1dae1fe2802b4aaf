#include "snmp/ip_address.h"

#include <cstdint>

#include "snmp/ber_writer.h"
#include "snmp/parse_integer.h"

namespace {

char LowOctet(std::string_view part) {
    return static_cast<char>(static_cast<std::uint32_t>(ParseInteger(part, 0)) & 0xFF);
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
    writer.Ensure(kIpAddressOctets);
    char* at = writer.Next();
    for (int i = 0; i < kIpAddressOctets - 1; ++i) {
        const std::size_t dot = text.find('.');
        at[i] = LowOctet(text.substr(0, dot));
        text = dot == std::string_view::npos ? std::string_view{} : text.substr(dot + 1);
    }
    at[kIpAddressOctets - 1] = LowOctet(text);
    writer.Advance(kIpAddressOctets);
}
