/*
 * Tests ParseInteger(text, default). It reads a signed 32-bit integer in decimal, or in
 * hexadecimal after a "$", "0x" or "x" prefix in either case. An optional sign may come first, and
 * whitespace and control characters around the text are ignored. Hexadecimal is taken as a 32-bit
 * pattern, so "$FFFFFFFF" is -1. Hex digits are accepted only while the value so far is within
 * kHexAccumulateLimit, and any other text gives the default.
 */
#include "snmp/parse_integer.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>

namespace {

// No successful case yields this negative default, so a returned default always means the text was
// rejected.
constexpr std::int32_t kDefault = -77;

struct TParseCase {
    std::string text;
    std::int32_t expected;
};

TEST(ParseInteger, ReadsDecimalAndHexadecimalText) {
    // "-$80000000" stays at the minimum because negating the 32-bit pattern 0x80000000 gives
    // itself. Leading zeros are accepted in any number, as "$000000000A2" shows.
    const TParseCase cases[] = {
        {"42", 42},
        {"  42  ", 42},
        {std::string("\t\r\n42\x01\x00", 7), 42},
        {"+7", 7},
        {"-7", -7},
        {"007", 7},
        {"-0", 0},
        {"2147483647", std::numeric_limits<std::int32_t>::max()},
        {"-2147483648", std::numeric_limits<std::int32_t>::min()},
        {"$A2", 162},
        {"0x1F", 31},
        {"0X1f", 31},
        {"x10", 16},
        {"X10", 16},
        {"-$A2", -162},
        {"+$a2", 162},
        {"$FFFFFFFF", -1},
        {"$80000000", std::numeric_limits<std::int32_t>::min()},
        {"-$80000000", std::numeric_limits<std::int32_t>::min()},
        {"$000000000A2", 162},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("text \"" + c.text + "\"");
        EXPECT_EQ(ParseInteger(c.text, kDefault), c.expected);
    }
}

TEST(ParseInteger, GivesTheDefaultForAnythingElse) {
    // Rejections include a sign with no digits, two signs, a sign after a hex prefix, an inner
    // space, a prefix with no digits, a decimal point, and decimal text one past either 32-bit
    // bound.
    const std::string cases[] = {
        "",
        "   ",
        "-",
        "+",
        "+-1",
        "--1",
        "12abc",
        "abc",
        "1 2",
        "4 2",
        "$",
        "x",
        "0x",
        "$G",
        "0x1G",
        "1.5",
        "2147483648",
        "-2147483649",
        "99999999999999999999",
        "- 1",
        "$-1",
        "0x+1",
    };
    for (const auto& text : cases) {
        SCOPED_TRACE("text \"" + text + "\"");
        EXPECT_EQ(ParseInteger(text, kDefault), kDefault);
    }
}

TEST(ParseInteger, HexDigitsStopAfterTwentyEightBits) {
    // Eight digits always fit; a ninth is taken only while the leading ones are zeros.
    EXPECT_EQ(kHexAccumulateLimit, 0x0FFFFFFFU);
    EXPECT_EQ(ParseInteger("$FFFFFFF", kDefault), 0x0FFFFFFF);
    EXPECT_EQ(ParseInteger("$10000000", kDefault), 0x10000000);
    // After eight digits the value is 0x0FFFFFFF, which is within the limit, so the ninth F is
    // taken: 0xFFFFFFFF, read as -1.
    EXPECT_EQ(ParseInteger("$0FFFFFFFF", kDefault), -1);
    // After eight digits the value is 0x10000000, which is above the limit, so the ninth digit
    // makes the whole text give the default.
    EXPECT_EQ(ParseInteger("$100000000", kDefault), kDefault);
    EXPECT_EQ(ParseInteger("$FFFFFFFF0", kDefault), kDefault);
}

}  // namespace
