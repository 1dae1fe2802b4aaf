/*
 * Tests DecodeEngineID on engine IDs built by hand. Each starts with four enterprise octets, whose
 * top bit marks the formatted kind with a format octet and value; a clear bit marks the
 * twelve-octet legacy kind. A result gives validity, the enterprise, the format number and name,
 * the value as text and the whole ID in hex. IDs outside 5 to 32 octets are invalid with no
 * enterprise and the whole ID in Value; wrong value lengths are invalid with the value in hex.
 */
#include "discovery/engine_id.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>

#include "tests/snmp/octets.h"

namespace {

// Mirrors the fields of TEngineID; format stays empty for legacy IDs and for IDs too short or too
// long to carry one.
struct TEngineCase {
    const char* name;
    std::string octets;
    bool valid;
    std::uint32_t enterprise;
    std::optional<int> format;
    const char* formatName;
    std::string value;
};

// The trace puts the case name and the ID in hex on every failed expectation.
void ExpectDecoded(const TEngineCase& c) {
    SCOPED_TRACE(std::string(c.name) + ": " + Hex(c.octets));
    const TEngineID id = DecodeEngineID(c.octets);
    EXPECT_EQ(id.Valid, c.valid);
    EXPECT_EQ(id.Enterprise, c.enterprise);
    EXPECT_EQ(id.Format, c.format);
    EXPECT_EQ(id.FormatName, c.formatName);
    EXPECT_EQ(id.Value, c.value);
}

// Enterprise 8072 with the first bit set, then the format octet.
std::string Id(std::uint8_t format, const std::string& value) {
    // 0x1F88 = 31 × 256 + 136 = 8072.
    return Octets({0x80, 0x00, 0x1F, 0x88, format}) + value;
}

TEST(EngineID, DecodesEachFormat) {
    // Formats 128 and 255 are "enterprise", and 0, 6 and 127 are "reserved". Text with a control
    // octet or beyond ASCII falls back to lowercase hex. 27 text octets fill the 32-octet limit
    // with the 5-octet header. FF FF FF FF gives 0x7FFFFFFF = 2147483647 once the top bit is
    // cleared.
    const TEngineCase cases[] = {
        {"agent's own",
         Id(0x80, Octets({0x10, 0x51, 0x1F, 0x4C, 0xC2, 0xDC, 0x1D, 0x6B, 0x00, 0x00, 0x00, 0x00})),
         true, 8072, 128, "enterprise", "10511f4cc2dc1d6b00000000"},
        {"ipv4", Id(1, Octets({0xC0, 0xA8, 0x01, 0x0A})), true, 8072, 1, "ipv4", "192.168.1.10"},
        {"ipv6", Id(2, Octets({0x20, 0x01, 0x0D, 0xB8, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x01})),
         true, 8072, 2, "ipv6", "2001:db8::1"},
        {"mac", Id(3, Octets({0x00, 0x1A, 0x2B, 0x3C, 0x4D, 0x5E})), true, 8072, 3, "mac",
         "00:1A:2B:3C:4D:5E"},
        {"text", Id(4, "router-1 (hall)"), true, 8072, 4, "text", "router-1 (hall)"},
        {"empty text", Id(4, ""), true, 8072, 4, "text", ""},
        {"longest text", Id(4, std::string(27, 'x')), true, 8072, 4, "text", std::string(27, 'x')},
        {"text with a control octet", Id(4, "a\x01"), true, 8072, 4, "text", "6101"},
        {"text beyond ASCII", Id(4, "\xC3\xA9"), true, 8072, 4, "text", "c3a9"},
        {"octets", Id(5, Octets({0x01, 0x02, 0xFF})), true, 8072, 5, "octets", "0102ff"},
        {"format 0", Id(0, Octets({0xAB})), true, 8072, 0, "reserved", "ab"},
        {"format 6", Id(6, Octets({0xAB})), true, 8072, 6, "reserved", "ab"},
        {"format 127", Id(127, Octets({0xAB})), true, 8072, 127, "reserved", "ab"},
        {"format 255", Id(255, Octets({0xAB})), true, 8072, 255, "enterprise", "ab"},
        {"largest enterprise", Octets({0xFF, 0xFF, 0xFF, 0xFF, 0x05, 0x01}), true, 2147483647, 5,
         "octets", "01"},
        {"legacy", Octets({0x00, 0x00, 0x00, 0x09, 1, 2, 3, 4, 5, 6, 7, 0xFF}), true, 9,
         std::nullopt, "legacy", "01020304050607ff"},
    };
    for (const auto& c : cases) {
        ExpectDecoded(c);
    }
}

// Groups print in lowercase without leading zeros, and a single zero group stays. In
// "2001:0:0:1::1" the run of three zero groups goes rather than the run of two. In
// "2001::1:0:0:1:1" two runs of two tie and the first goes.
TEST(EngineID, ShortensIpv6Text) {
    const struct {
        std::string groups;
        const char* text;
    } cases[] = {
        {Octets({0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}), "::"},
        {Octets({0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1}), "::1"},
        {Octets({0xFE, 0x80, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}), "fe80::"},
        // One zero group stays; of two runs, the longer one goes, the first of two alike.
        {Octets({0x20, 0x01, 0x0D, 0xB8, 0, 0, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1}),
         "2001:db8:0:1:1:1:1:1"},
        {Octets({0x20, 0x01, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 1}), "2001:0:0:1::1"},
        {Octets({0x20, 0x01, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0, 1}), "2001::1:0:0:1:1"},
        {Octets({0xAB, 0xCD, 0x01, 0x23, 0x45, 0x67, 0x89, 0xAB, 0xCD, 0xEF, 0xFF, 0xFF, 0x10, 0x00,
                 0x00, 0x01}),
         "abcd:123:4567:89ab:cdef:ffff:1000:1"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(DecodeEngineID(Id(2, c.groups)).Value, c.text) << Hex(c.groups);
    }
}

// A value that does not fit its format, or a length RFC 3411 does not allow: not valid, and what
// could be read is still there.
TEST(EngineID, TellsAWrongLength) {
    // "ipv6 cut" has 15 zero octets, so its value is 30 zeros. "33 octets" is 5 header octets plus
    // 28, one past the 32 allowed, so even the enterprise is not read.
    const TEngineCase cases[] = {
        {"ipv4 cut", Id(1, Octets({0xC0, 0xA8, 0x01})), false, 8072, 1, "ipv4", "c0a801"},
        {"ipv4 too long", Id(1, Octets({1, 2, 3, 4, 5})), false, 8072, 1, "ipv4", "0102030405"},
        {"ipv6 cut", Id(2, std::string(15, '\0')), false, 8072, 2, "ipv6", std::string(30, '0')},
        {"mac cut", Id(3, Octets({1, 2, 3, 4, 5})), false, 8072, 3, "mac", "0102030405"},
        {"ipv4 empty", Id(1, ""), false, 8072, 1, "ipv4", ""},
        {"legacy cut", Octets({0x00, 0x00, 0x00, 0x09, 1, 2, 3, 4, 5, 6, 7}), false, 9,
         std::nullopt, "legacy", "01020304050607"},
        {"legacy too long", Octets({0x00, 0x00, 0x00, 0x09, 1, 2, 3, 4, 5, 6, 7, 8, 9}), false, 9,
         std::nullopt, "legacy", "010203040506070809"},
        {"empty", "", false, 0, std::nullopt, "", ""},
        {"four octets", Octets({0x80, 0x00, 0x1F, 0x88}), false, 0, std::nullopt, "", "80001f88"},
        {"33 octets", Id(4, std::string(28, 'x')), false, 0, std::nullopt, "",
         [] {
             // The whole ID in hex: the header 80001f88, format 04, then 28 times 78 for 'x'.
             std::string hex = "80001f8804";
             for (int i = 0; i < 28; ++i) {
                 hex += "78";
             }
             return hex;
         }()},
    };
    for (const auto& c : cases) {
        ExpectDecoded(c);
    }
}

// Hex covers the whole ID whether it is valid or not: 40 octets give 80 lowercase digits, and an
// empty ID gives an empty text.
TEST(EngineID, GivesTheWholeIdInHexadecimal) {
    EXPECT_EQ(DecodeEngineID(Id(3, Octets({0x00, 0x1A, 0x2B, 0x3C, 0x4D, 0x5E}))).Hex,
              "80001f8803001a2b3c4d5e");
    EXPECT_EQ(DecodeEngineID(Octets({0xAB, 0xCD})).Hex, "abcd");
    EXPECT_EQ(DecodeEngineID(std::string(40, '\x7F')).Hex.size(), 80U);
    EXPECT_EQ(DecodeEngineID("").Hex, "");
}

}  // namespace
