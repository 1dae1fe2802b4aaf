#include "snmp/ip_address.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "tests/snmp/octets.h"

namespace {

TEST(IpTextToOctets, AlwaysGivesFourOctets) {
    struct TCase {
        std::string text;
        std::string octets;
    };
    const TCase cases[] = {
        {"192.168.1.10", Octets({0xC0, 0xA8, 0x01, 0x0A})},
        {" 10 . 0 .0. 1 ", Octets({0x0A, 0x00, 0x00, 0x01})},
        {"$C0.0xA8.1.x0A", Octets({0xC0, 0xA8, 0x01, 0x0A})},
        {"256.257.-1.300", Octets({0x00, 0x01, 0xFF, 0x2C})},
        {"a.b.c.d", Octets({0x00, 0x00, 0x00, 0x00})},
        // The fourth octet comes from all the text after the third dot.
        {"1.2.3.4.5", Octets({0x01, 0x02, 0x03, 0x00})},
        // Fewer than three dots: the parts there are fill the first octets.
        {"10", Octets({0x0A, 0x00, 0x00, 0x00})},
        {"10.1", Octets({0x0A, 0x01, 0x00, 0x00})},
        {"localhost", Octets({0x00, 0x00, 0x00, 0x00})},
        {"", Octets({0x00, 0x00, 0x00, 0x00})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const std::string octets = IpTextToOctets(c.text);
        EXPECT_EQ(octets.size(), static_cast<std::size_t>(kIpAddressOctets));
        EXPECT_EQ(Hex(octets), Hex(c.octets));
    }
}

TEST(ReadIpv4Text, FourPartsWithinAnOctetOrNothing) {
    struct TCase {
        std::string text;
        std::optional<TIpv4Octets> octets;
    };
    const TCase cases[] = {
        {"255.255.255.255", TIpv4Octets{255, 255, 255, 255}},
        {"1.2.3.4.", TIpv4Octets{1, 2, 3, 4}},         // nothing remains after the fourth part
        {" 10.0.0.1", TIpv4Octets{10, 0, 0, 1}},       // blanks around a part are trimmed
        {"10.0.0.1\t", TIpv4Octets{10, 0, 0, 1}},      // so are control characters
        {"$FF.0.0.1", TIpv4Octets{255, 0, 0, 1}},      // hexadecimal after "$"
        {"0x7f.x0.0X1.1", TIpv4Octets{127, 0, 1, 1}},  // and after "0x", "x", "0X"
        {"+1.-0.0.0", TIpv4Octets{1, 0, 0, 0}},        // signs
        {"1.2.3", std::nullopt},
        {"1.2.3.256", std::nullopt},
        {"1.2.3.4.5", std::nullopt},
        {"", std::nullopt},
        {"1..2.3", std::nullopt},
        {"1.2.3.-1", std::nullopt},
        {"a.b.c.d", std::nullopt},
        {"0x.1.2.3", std::nullopt},          // a prefix without digits
        {"1.2.3.4x", std::nullopt},          // text after the digits
        {"4294967296.0.0.1", std::nullopt},  // overflows 32 bits
        {"$FFFFFFFF.0.0.1", std::nullopt},   // the pattern of -1
        {"localhost", std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ReadIpv4Text(c.text), c.octets) << '"' << c.text << '"';
    }
}

}  // namespace
