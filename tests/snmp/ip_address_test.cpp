#include "snmp/ip_address.h"

#include <gtest/gtest.h>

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

}  // namespace
