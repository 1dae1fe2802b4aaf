/*
 * Tests the BER object-identifier codec. EncodeSubId writes one sub-identifier as base-128 groups.
 * DecodeSubId reads one back and advances a 1-based position. TakeOidArc peels the leading arc off
 * a dotted text. OidTextToBer and BerToOidText convert whole OIDs, with the first two arcs folded
 * into first*40+second. The exhaustive test pins OidTextToBer to ArcByArc, a plain model built on
 * ParseInteger, over thousands of odd texts. The round-trip test checks that BerToOidText inverts
 * it for well-formed text.
 */
#include "snmp/oid.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "snmp/parse_integer.h"
#include "tests/snmp/octets.h"

namespace {

// Each octet but the last has its top bit set. For example, 180 = 1*128 + 52 gives 0x81 then 0x34,
// and 16384 = 2^14 needs three groups, 0x81 0x80 0x00.
TEST(EncodeSubId, WritesBase128GroupsMostSignificantFirst) {
    struct TCase {
        std::int32_t value;
        std::string octets;
    };
    const TCase cases[] = {
        {0, Octets({0x00})},
        {43, Octets({0x2B})},
        {127, Octets({0x7F})},
        {128, Octets({0x81, 0x00})},
        {180, Octets({0x81, 0x34})},
        {16383, Octets({0xFF, 0x7F})},
        {16384, Octets({0x81, 0x80, 0x00})},
        {std::numeric_limits<std::int32_t>::max(), Octets({0x87, 0xFF, 0xFF, 0xFF, 0x7F})},
        // Negative values are written as their unsigned 32-bit pattern.
        {-1, Octets({0x8F, 0xFF, 0xFF, 0xFF, 0x7F})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(Hex(EncodeSubId(c.value)), Hex(c.octets));
    }
}

// Position is 1-based, so start 1 reads the first octet, and it ends one past the last octet
// consumed. Each group shifts the value left by 7. Past the end, the missing octet reads as zero.
// So 0x86 at position 3 gives 6, then shifts once more to 768 and stops at 5, and an empty buffer
// gives 0 at position 2.
TEST(DecodeSubId, ReadsOneSubIdentifierAndEndsACutOneWithAZeroGroup) {
    struct TCase {
        std::string content;
        std::int32_t start;
        std::int32_t value;
        std::int32_t end;
    };
    const TCase cases[] = {
        {Octets({0x2B, 0x06}), 1, 43, 2},
        {Octets({0x2B, 0x06}), 2, 6, 3},
        {Octets({0x81, 0x34}), 1, 180, 3},
        {Octets({0x8F, 0xFF, 0xFF, 0xFF, 0x7F}), 1, -1, 6},
        // Groups beyond 32 bits drop out of the accumulator.
        {Octets({0x90, 0x80, 0x80, 0x80, 0x80, 0x05}), 1, 5, 7},
        // Cut inside: one more shift, and the position lands two past the last octet.
        {Octets({0x2B, 0x06, 0x86}), 3, 768, 5},
        {Octets({0x81, 0x81}), 1, 129 << 7, 4},
        {"", 1, 0, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(Hex(c.content) + " from " + std::to_string(c.start));
        std::int32_t position = c.start;
        EXPECT_EQ(DecodeSubId(position, c.content), c.value);
        EXPECT_EQ(position, c.end);
    }
}

// The arc text before the dot is read as ParseInteger reads it: padding spaces are allowed, and
// unreadable or out-of-range text gives 0. The dot is consumed, and without a dot the rest becomes
// empty.
TEST(TakeOidArc, SplitsAtTheFirstDot) {
    struct TCase {
        std::string text;
        std::int32_t arc;
        std::string rest;
    };
    const TCase cases[] = {
        {"1.3.6", 1, "3.6"}, {"6", 6, ""},  {"", 0, ""},       {".5", 0, "5"},
        {"abc.2", 0, "2"},   {"7.", 7, ""}, {" 8 .9", 8, "9"}, {"2147483648.1", 0, "1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        std::string text = c.text;
        EXPECT_EQ(TakeOidArc(text), c.arc);
        EXPECT_EQ(text, c.rest);
    }
}

// One table type serves both directions: text to octets for OidTextToBer, and octets to text for
// BerToOidText.
struct TOidCase {
    std::string text;
    std::string octets;
};

// A trailing dot adds no arc, because the rest becomes empty and the loop stops. An empty middle
// arc or a missing first arc reads as 0, so ".1.3" folds to 0*40+1. "1" alone is 1*40+0 = 0x28,
// and "2.100" is 180, written 0x81 0x34.
TEST(OidTextToBer, CombinesTheFirstTwoArcsAndWritesTheRest) {
    const TOidCase cases[] = {
        {"1.3.6.1.2.1.1.1.0", Octets({0x2B, 0x06, 0x01, 0x02, 0x01, 0x01, 0x01, 0x00})},
        {"1.3.6.1.4.1", Octets({0x2B, 0x06, 0x01, 0x04, 0x01})},
        {"1.3.6.", Octets({0x2B, 0x06})},
        {"1.3..6", Octets({0x2B, 0x00, 0x06})},
        {".1.3", Octets({0x01, 0x03})},
        {"1", Octets({0x28})},
        {"", Octets({0x00})},
        {"2.100.3", Octets({0x81, 0x34, 0x03})},
        {"1.3.6.1.4.1.2147483647",
         Octets({0x2B, 0x06, 0x01, 0x04, 0x01, 0x87, 0xFF, 0xFF, 0xFF, 0x7F})},
        // An arc beyond the signed 32-bit range reads as 0.
        {"1.3.2147483648", Octets({0x2B, 0x00})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(Hex(OidTextToBer(c.text)), Hex(c.octets));
    }
}

// The first sub-identifier v splits into 0.v below 40, 1.(v-40) below 80, and 2.(v-80) otherwise.
// So 0x4F (79) is 1.39, 0x50 (80) is 2.0, and 0x88 0x37 (1079) is 2.999.
TEST(BerToOidText, SplitsTheFirstSubIdentifierIntoTwoArcs) {
    const TOidCase cases[] = {
        {"1.3.6.1.4.1", Octets({0x2B, 0x06, 0x01, 0x04, 0x01})},
        {"1.3", Octets({0x2B})},
        {"0.0", Octets({0x00})},
        {"0.39", Octets({0x27})},
        {"1.0", Octets({0x28})},
        {"1.39", Octets({0x4F})},
        {"2.0", Octets({0x50})},
        // Arc 2 has no bound on the second arc: 180 is 2.100, never 4.20.
        {"2.100", Octets({0x81, 0x34})},
        {"2.999.1", Octets({0x88, 0x37, 0x01})},
        {"1.3.6.768", Octets({0x2B, 0x06, 0x86})},
        // Sub-identifiers of 2^31 and more are written unsigned.
        {"1.3.4294967295", Octets({0x2B, 0x8F, 0xFF, 0xFF, 0xFF, 0x7F})},
        {"", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(Hex(c.octets));
        EXPECT_EQ(BerToOidText(c.octets), c.text);
    }
}

// The arc-by-arc rule written plainly: split at each ".", read every arc with ParseInteger.
std::string ArcByArc(std::string text) {
    // Mirrors TakeOidArc. The text before the first dot is one arc, and the text becomes empty
    // when there is no dot, so "1.3.6." ends after arc 6 with no extra zero.
    const auto take = [&text] {
        const std::size_t dot = text.find('.');
        const std::string arc = text.substr(0, dot);
        text = dot == std::string::npos ? "" : text.substr(dot + 1);
        // The cast to unsigned makes first*40+second wrap modulo 2^32 instead of overflowing
        // signed arithmetic. An arc of "-1" becomes 4294967295 here.
        return static_cast<std::uint32_t>(ParseInteger(arc, 0));
    };
    const std::uint32_t first = take();
    const std::uint32_t second = take();
    // For "2.100", 2*40+100 = 180. A wrapped sum is passed on as its 32-bit pattern, which
    // EncodeSubId writes unsigned.
    std::string octets = EncodeSubId(static_cast<std::int32_t>(first * 40 + second));
    while (!text.empty()) {
        octets += EncodeSubId(static_cast<std::int32_t>(take()));
    }
    return octets;
}

TEST(OidTextToBer, FollowsTheArcByArcRuleForAnyText) {
    // Every text of up to five characters over digits, dots and characters that make an arc
    // unusual, and arcs around the nine- and ten-digit boundary with each of those around them.
    const std::string alphabet = "079.-x ";
    // Seeded with the empty text, so the empty OID is compared too.
    std::vector<std::string> texts{""};
    // Begin and end bracket the texts of the latest length, so each pass extends only those.
    // Lengths 1 to 5 give 7 + 49 + 343 + 2401 + 16807 texts, 19608 in all with the empty one.
    for (std::size_t begin = 0, length = 0; length < 5; ++length) {
        const std::size_t end = texts.size();
        for (std::size_t i = begin; i < end; ++i) {
            for (const char c : alphabet) {
                texts.push_back(texts[i] + c);
            }
        }
        begin = end;
    }
    // These arcs sit at the nine- and ten-digit boundary and at the signed and unsigned 32-bit
    // limits. Each gets every alphabet character put before it and after it.
    for (const std::string longArcs : {"1.3.999999999.4", "1.3.1000000000.4", "1.3.2147483647",
                                       "4294967295.1", "999999999.999999999", "0000000001.2"}) {
        for (const char c : alphabet) {
            texts.push_back(longArcs + c);
            texts.push_back(c + longArcs);
        }
    }
    for (const auto& text : texts) {
        // ASSERT stops at the first mismatch, so one broken rule does not report thousands of
        // failures.
        ASSERT_EQ(Hex(OidTextToBer(text)), Hex(ArcByArc(text))) << "text \"" << text << "\"";
    }
}

TEST(OidTextToBer, ReadsBackThroughBerToOidText) {
    // The prefixes cover each first arc 0, 1 and 2, with the largest second arc allowed under 0
    // and a second arc far above 39 under 2.
    for (const std::string prefix : {"0.39", "1.3.6.1.4.1", "2.999"}) {
        // The arc runs 0, 1, 4, 13, 40, ... (times 3 plus 1) up to the signed 32-bit maximum, in
        // 64 bits so the last step cannot overflow. The ".0." and arc/7 parts put a zero and a
        // second large arc into every text.
        for (std::int64_t arc = 0; arc <= std::numeric_limits<std::int32_t>::max();
             arc = arc * 3 + 1) {
            const std::string text =
                prefix + "." + std::to_string(arc) + ".0." + std::to_string(arc / 7);
            EXPECT_EQ(BerToOidText(OidTextToBer(text)), text);
        }
    }
    // Long enough that its text outgrows any small buffer.
    std::string text = "1.3";
    for (std::uint32_t arc = 1; arc < 300; ++arc) {
        // Cubes up to 299^3 = 26730899 stay within 32 bits, and 300 arcs make a text hundreds of
        // characters long.
        text += "." + std::to_string(arc * arc * arc);
    }
    EXPECT_EQ(BerToOidText(OidTextToBer(text)), text);
}

}  // namespace
