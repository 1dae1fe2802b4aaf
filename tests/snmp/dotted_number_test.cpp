#include "snmp/dotted_number.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>

#include "snmp/ip_address.h"
#include "snmp/oid.h"
#include "snmp/parse_integer.h"
#include "tests/snmp/octets.h"

namespace {

struct TDottedCase {
    std::string text;
    std::int32_t number;
    std::string rest;
};

// Parts that are empty, signed, hexadecimal, padded, out of range or not numbers at all.
const TDottedCase kAwkwardTexts[] = {
    {"1.3.6", 1, "3.6"},
    {"6", 6, ""},
    {"", 0, ""},
    {".", 0, ""},
    {"..", 0, "."},
    {".5", 0, "5"},
    {"7.", 7, ""},
    {" 8 .9", 8, "9"},
    {"\t9\n", 9, ""},
    {"1 2.3", 0, "3"},
    {"-1.2", -1, "2"},
    {"+4.2", 4, "2"},
    {"--4.2", 0, "2"},
    {"-.2", 0, "2"},
    {"$FF.1", 255, "1"},
    {"0x1F", 31, ""},
    {"$FFFFFFFF.0", -1, "0"},
    {"0000000001.2", 1, "2"},
    {"999999999.1", 999999999, "1"},
    {"1000000000.1", 1000000000, "1"},
    {"123456789012.1", 0, "1"},
    {"2147483647.0", std::numeric_limits<std::int32_t>::max(), "0"},
    {"2147483648.1", 0, "1"},
    {"-2147483648", std::numeric_limits<std::int32_t>::min(), ""},
    {"-2147483649.", 0, ""},
    {"12abc.3", 0, "3"},
    {"abc", 0, ""},
    {"localhost", 0, ""},
};

TEST(TakeDottedNumber, ReadsThePartBeforeTheFirstDotAsAnOidArc) {
    for (const auto& c : kAwkwardTexts) {
        SCOPED_TRACE("text \"" + c.text + "\"");
        std::string_view text = c.text;
        EXPECT_EQ(TakeDottedNumber(text), c.number);
        EXPECT_EQ(text, c.rest);
        std::string arcText = c.text;
        EXPECT_EQ(TakeOidArc(arcText), c.number);
        EXPECT_EQ(arcText, c.rest);
    }
}

std::string LowOctet(std::int32_t number) {
    return Octets({static_cast<std::uint8_t>(number & 0xFF)});
}

// The address rule written with the arc reader: three arcs, then all the rest as one number.
std::string AddressFromArcs(std::string text) {
    std::string octets;
    for (int i = 0; i < kIpAddressOctets - 1; ++i) {
        octets += LowOctet(TakeOidArc(text));
    }
    return octets + LowOctet(ParseInteger(text, 0));
}

TEST(TakeDottedNumber, AddressesReadTheirPartsAsOidArcs) {
    // Two awkward texts side by side give every mix of awkward parts, dots and missing parts.
    for (const auto& first : kAwkwardTexts) {
        for (const auto& second : kAwkwardTexts) {
            for (const std::string& text :
                 {first.text + second.text, first.text + "." + second.text}) {
                ASSERT_EQ(Hex(IpTextToOctets(text)), Hex(AddressFromArcs(text)))
                    << "text \"" << text << "\"";
            }
        }
    }
}

}  // namespace
