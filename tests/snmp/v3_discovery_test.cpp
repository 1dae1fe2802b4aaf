/*
 * Checks the SNMPv3 engine-discovery codec against fixed octets: the encoded probe must equal
 * kProbe, and DecodeV3Report must read kAnswer, an agent's Report, into its fields. Most tests
 * damage kAnswer by cutting it, swapping a tag, or rewriting a length or an item. They then
 * require either full refusal, as ExpectNothingDecoded defines it, or, for out-of-range engine
 * boots and time, an otherwise valid Report with that field empty. Offsets in the tables index
 * kAnswer directly, and Replaced and WithClock build the variants from it.
 */
#include "snmp/v3_discovery.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>

#include "snmp/item_reader.h"
#include "tests/snmp/octets.h"

namespace {

// clang-format off
const std::string kProbe = Octets({
    0x30, 0x3A,                          // message, 58 octets
    0x02, 0x01, 0x03,                    //   version 3
    0x30, 0x0F,                          //   global data
    0x02, 0x02, 0x10, 0x92,              //     msgID 4242
    0x02, 0x03, 0x00, 0xFF, 0xE3,        //     largest message 65507
    0x04, 0x01, 0x04,                    //     flags: reportable, no authentication, no privacy
    0x02, 0x01, 0x03,                    //     user-based security
    0x04, 0x10,                          //   security parameters, 16 octets
    0x30, 0x0E,                          //     their SEQUENCE
    0x04, 0x00,                          //       engine ID, empty
    0x02, 0x01, 0x00,                    //       boots 0
    0x02, 0x01, 0x00,                    //       time 0
    0x04, 0x00,                          //       user name, empty
    0x04, 0x00,                          //       authentication parameters
    0x04, 0x00,                          //       privacy parameters
    0x30, 0x12,                          //   scoped PDU
    0x04, 0x00,                          //     context engine ID, empty
    0x04, 0x00,                          //     context name, empty
    0xA0, 0x0C,                          //     GetRequest
    0x02, 0x02, 0x03, 0x09,              //       request-id 777
    0x02, 0x01, 0x00,                    //       error status
    0x02, 0x01, 0x00,                    //       error index
    0x30, 0x00,                          //       no bindings
});

// A real agent's answer to kProbe.
const std::string kEngineID = Octets({0x80, 0x00, 0x1F, 0x88, 0x80, 0x10, 0x51, 0x1F, 0x4C,
                                      0xC2, 0xDC, 0x1D, 0x6B, 0x00, 0x00, 0x00, 0x00});
// Echoes the probe's msgID 4242 and request-id 777 and carries the agent's engine ID twice, in the
// security parameters and as context engine ID; the outer length 109 covers all but the first two
// octets, so the string is 111 octets long.
const std::string kAnswer = Octets({
    0x30, 0x6D,                          // message, 109 octets
    0x02, 0x01, 0x03,                    //   version 3
    0x30, 0x0F,                          //   global data
    0x02, 0x02, 0x10, 0x92,              //     msgID 4242
    0x02, 0x03, 0x00, 0xFF, 0xE3,        //     largest message 65507
    0x04, 0x01, 0x00,                    //     flags: none
    0x02, 0x01, 0x03,                    //     user-based security
    0x04, 0x21,                          //   security parameters, 33 octets
    0x30, 0x1F,                          //     their SEQUENCE
    0x04, 0x11}) + kEngineID + Octets({  //       engine ID, 17 octets
    0x02, 0x01, 0x01,                    //       boots 1
    0x02, 0x01, 0x01,                    //       time 1
    0x04, 0x00,                          //       user name, empty
    0x04, 0x00,                          //       authentication parameters
    0x04, 0x00,                          //       privacy parameters
    0x30, 0x34,                          //   scoped PDU
    0x04, 0x11}) + kEngineID + Octets({  //     context engine ID
    0x04, 0x00,                          //     context name, empty
    0xA8, 0x1D,                          //     Report
    0x02, 0x02, 0x03, 0x09,              //       request-id 777
    0x02, 0x01, 0x00,                    //       error status
    0x02, 0x01, 0x00,                    //       error index
    0x30, 0x11,                          //       bindings
    0x30, 0x0F,                          //         one binding
    0x06, 0x0A, 0x2B, 0x06, 0x01, 0x06,  //           usmStatsUnknownEngineIDs.0
    0x03, 0x0F, 0x01, 0x01, 0x04, 0x00,
    0x41, 0x01, 0x01,                    //           Counter32 1
});
// clang-format on

const char* const kUnknownEngineIDs = "1.3.6.1.6.3.15.1.1.4.0";

// A refused message must leave nothing partly decoded: besides Valid, fields read early (MsgID,
// EngineID) and late (PDUType, FirstOID) all stay zero or empty.
void ExpectNothingDecoded(const TV3Report& report) {
    EXPECT_FALSE(report.Valid);
    EXPECT_EQ(report.MsgID, 0);
    EXPECT_EQ(report.EngineID, "");
    EXPECT_EQ(report.PDUType, 0);
    EXPECT_EQ(report.FirstOID, "");
}

TEST(V3DiscoveryProbe, IsTheEngineDiscoveryRequest) {
    // For msgID 4242 and request-id 777, the encoder must give kProbe octet for octet.
    EXPECT_EQ(Hex(EncodeV3DiscoveryProbe(4242, 777)), Hex(kProbe));
}

// The probe with its PDU tag made a Report's reads back through the decoder: every identifier
// survives whatever its encoded length.
TEST(V3DiscoveryProbe, CarriesItsIdentifiers) {
    // The identifiers sit on both sides of each point where an INTEGER needs another content
    // octet, e.g. 127 takes one but 128 takes two, its leading zero keeping it positive; the
    // request-id runs the other way, so the two lengths vary against each other.
    for (const std::int32_t id :
         {0, 1, 127, 128, 255, 256, 32767, 32768, 65535, 8388608, 2147483647}) {
        std::string probe = EncodeV3DiscoveryProbe(id, 2147483647 - id);
        // In kProbe's layout, no octet before the PDU holds 0xA0 for these msgIDs, so the first
        // one found is the GetRequest tag; it becomes a Report tag because the decoder refuses any
        // other PDU, kProbe included.
        const std::size_t pduTag = probe.find(static_cast<char>(0xA0));
        ASSERT_NE(pduTag, std::string::npos);
        probe[pduTag] = static_cast<char>(kReportPdu);
        const TV3Report report = DecodeV3Report(probe);
        SCOPED_TRACE(Hex(probe));
        EXPECT_TRUE(report.Valid);
        EXPECT_EQ(report.MsgID, id);
        EXPECT_EQ(report.RequestID, 2147483647 - id);
        // 0x04 is the probe's reportable flag, and FirstOID stays empty because the probe holds no
        // bindings.
        EXPECT_EQ(report.MsgFlags, 0x04);
        EXPECT_EQ(report.FirstOID, "");
    }
}

TEST(V3Report, DecodesAnAgentsAnswer) {
    const TV3Report report = DecodeV3Report(kAnswer);
    EXPECT_TRUE(report.Valid);
    EXPECT_EQ(report.Version, 3);
    EXPECT_EQ(report.MsgID, 4242);
    EXPECT_EQ(report.MsgFlags, 0);
    EXPECT_EQ(report.SecurityModel, 3);
    EXPECT_EQ(Hex(report.EngineID), Hex(kEngineID));
    EXPECT_EQ(report.EngineBoots, 1);
    EXPECT_EQ(report.EngineTime, 1);
    EXPECT_EQ(report.UserName, "");
    EXPECT_EQ(Hex(report.ContextEngineID), Hex(kEngineID));
    EXPECT_EQ(report.PDUType, kReportPdu);
    EXPECT_EQ(report.RequestID, 777);
    EXPECT_EQ(report.FirstOID, kUnknownEngineIDs);
    EXPECT_EQ(report.FirstValue.Text, "1");
    EXPECT_EQ(report.FirstValue.TypeCode, kCounterTag);
}

// Octets after the message, or after the items a SEQUENCE must hold, are left unread.
TEST(V3Report, IgnoresWhatFollows) {
    EXPECT_TRUE(DecodeV3Report(kAnswer + Octets({0x00, 0x01, 0x02})).Valid);

    // Raising the outer length from 109 to 110 puts one zero octet inside the message after the
    // scoped PDU, which the decoder must skip.
    std::string longer = kAnswer;
    longer[1] = static_cast<char>(kAnswer.size() - 1);  // 109 + 1 octets
    longer.push_back(0x00);
    EXPECT_TRUE(DecodeV3Report(longer).Valid);
}

TEST(V3Report, RefusesEveryCutAnswer) {
    // Every prefix, from empty to one octet short, must be refused outright, however many items it
    // already holds whole.
    for (std::size_t length = 0; length < kAnswer.size(); ++length) {
        SCOPED_TRACE(length);
        ExpectNothingDecoded(DecodeV3Report(kAnswer.substr(0, length)));
    }
}

// Each item the decoder relies on, given another tag (NULL), makes the answer no Report.
TEST(V3Report, RefusesAWrongTag) {
    // Offset into kAnswer of each item's tag and the tag found there, e.g. the Report tag 0xA8 at
    // 80.
    const struct {
        const char* item;
        std::size_t offset;
        std::uint8_t tag;
    } cases[] = {
        {"message", 0, 0x30},
        {"version", 2, 0x02},
        {"global data", 5, 0x30},
        {"msgID", 7, 0x02},
        {"largest message", 11, 0x02},
        {"flags", 16, 0x04},
        {"security model", 19, 0x02},
        {"security parameters", 22, 0x04},
        {"their SEQUENCE", 24, 0x30},
        {"engine ID", 26, 0x04},
        {"boots", 45, 0x02},
        {"time", 48, 0x02},
        {"user name", 51, 0x04},
        {"authentication", 53, 0x04},
        {"privacy", 55, 0x04},
        {"scoped PDU", 57, 0x30},
        {"context engine ID", 59, 0x04},
        {"context name", 78, 0x04},
        {"Report", 80, 0xA8},
        {"request-id", 82, 0x02},
        {"error status", 86, 0x02},
        {"error index", 89, 0x02},
        {"bindings", 92, 0x30},
        {"binding", 94, 0x30},
        {"binding name", 96, 0x06},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.item);
        // Checks that the table still points at the tag it names, so a change to kAnswer fails
        // here instead of silently damaging another octet.
        ASSERT_EQ(static_cast<std::uint8_t>(kAnswer[c.offset]), c.tag);
        std::string answer = kAnswer;
        answer[c.offset] = kNullTag;
        ExpectNothingDecoded(DecodeV3Report(answer));
    }
}

// Only the named octets change; the lengths of enclosing items stay as they were unless the caller
// corrects them.
std::string Replaced(std::size_t offset, std::size_t count, const std::string& octets) {
    return std::string(kAnswer).replace(offset, count, octets);
}

// Covers lengths that overflow, claim more octets than exist, or use 127 length octets; versions 1
// and 2c and community-based security; a flags item of other than one octet; a scoped PDU in the
// OCTET STRING form an encrypted one takes; PDU types other than Report; bindings tagged as a SET;
// a whole version 1 message; and input longer than 65535 octets, refused though its first 111
// octets are a valid Report.
TEST(V3Report, RefusesMalformedAnswers) {
    const struct {
        const char* name;
        std::string message;
    } cases[] = {
        {"empty", ""},
        {"one octet", Octets({0x30})},
        {"huge message length", Replaced(1, 1, Octets({0x84, 0xFF, 0xFF, 0xFF, 0xFF}))},
        {"largest signed length", Replaced(1, 1, Octets({0x84, 0x7F, 0xFF, 0xFF, 0xFF}))},
        {"length of 127 octets", Replaced(1, 1, Octets({0xFF}))},
        {"cut long length", Octets({0x30, 0x84, 0x00, 0x00})},
        {"huge engine ID length", Replaced(27, 1, Octets({0x84, 0xFF, 0xFF, 0xFF, 0xEF}))},
        {"engine ID past its SEQUENCE", Replaced(27, 1, Octets({0x12}))},
        {"version 1", Replaced(4, 1, Octets({0x00}))},
        {"version 2c", Replaced(4, 1, Octets({0x01}))},
        {"community-based security", Replaced(21, 1, Octets({0x01}))},
        {"two flag octets", Replaced(16, 3, Octets({0x04, 0x02, 0x00, 0x00}))},
        {"no flag octet", Replaced(16, 3, Octets({0x04, 0x00}))},
        {"encrypted scoped PDU", Replaced(57, 1, Octets({0x04}))},
        {"GetResponse", Replaced(80, 1, Octets({0xA2}))},
        {"GetRequest", kProbe},
        {"bindings not a SEQUENCE of SEQUENCEs", Replaced(94, 1, Octets({0x31}))},
        {"version 1 GetResponse",
         Octets({0x30, 0x1A, 0x02, 0x01, 0x00, 0x04, 0x06, 'p',  'u',  'b',
                 'l',  'i',  'c',  0xA2, 0x0D, 0x02, 0x01, 0x01, 0x02, 0x01,
                 0x00, 0x02, 0x01, 0x00, 0x30, 0x02, 0x30, 0x00})},
        {"longer than any datagram", kAnswer + std::string(65535, '\0')},
    };
    for (const auto& c : cases) {
        // Only the first 48 octets are traced, so the case of more than 65535 octets does not
        // flood the output.
        SCOPED_TRACE(std::string(c.name) + ": " + Hex(c.message.substr(0, 48)));
        ExpectNothingDecoded(DecodeV3Report(c.message));
    }
}

// kAnswer with other boots and time items, the lengths of the items around them made to match.
std::string WithClock(const std::string& boots, const std::string& time) {
    // Offsets in kAnswer of the three short-form lengths that enclose the clock (message at 1,
    // security parameters at 23, their SEQUENCE at 25), and of the boots item at 45, which
    // together with time fills 6 octets.
    constexpr std::size_t kMessageLength = 1, kParametersLength = 23, kSequenceLength = 25;
    constexpr std::size_t kBoots = 45, kClockOctets = 6;
    std::string answer = Replaced(kBoots, kClockOctets, boots + time);
    // Each enclosing length changes by the same difference, e.g. a nine-octet boots item (11
    // octets in all) with time 1 (3 octets) puts 14 octets in place of 6, so 0x6D becomes 0x75,
    // 0x21 becomes 0x29 and 0x1F becomes 0x27; a shorter item subtracts instead, which holds while
    // every length stays below 128.
    const auto grown = static_cast<char>(boots.size() + time.size() - kClockOctets);
    for (const std::size_t length : {kMessageLength, kParametersLength, kSequenceLength}) {
        answer[length] = static_cast<char>(answer[length] + grown);
    }
    return answer;
}

// RFC 3414 bounds both to 0..2147483647: a value outside is none, never the number that its low
// 32 bits would make; the rest of the Report still counts.
TEST(V3Report, EngineBootsAndTimeOutsideTheirRangeAreNone) {
    // std::nullopt means the field is empty while the Report stays Valid; "leading zero octets"
    // shows that extra zero octets before 300 are accepted, so range rather than encoded length
    // decides, and "no content" is an INTEGER with no octets at all.
    const struct {
        const char* name;
        std::string item;
        std::optional<std::int32_t> value;
    } cases[] = {
        {"zero", Octets({0x02, 0x01, 0x00}), 0},
        {"largest", Octets({0x02, 0x04, 0x7F, 0xFF, 0xFF, 0xFF}), 2147483647},
        {"leading zero octets", Octets({0x02, 0x06, 0x00, 0x00, 0x00, 0x00, 0x01, 0x2C}), 300},
        {"minus one", Octets({0x02, 0x01, 0xFF}), std::nullopt},
        {"smallest negative", Octets({0x02, 0x04, 0x80, 0x00, 0x00, 0x00}), std::nullopt},
        {"2^31", Octets({0x02, 0x05, 0x00, 0x80, 0x00, 0x00, 0x00}), std::nullopt},
        {"2^32 - 1", Octets({0x02, 0x05, 0x00, 0xFF, 0xFF, 0xFF, 0xFF}), std::nullopt},
        {"2^32 + 1, low bits 1", Octets({0x02, 0x05, 0x01, 0x00, 0x00, 0x00, 0x01}), std::nullopt},
        {"nine octets", Octets({0x02, 0x09, 0x7F, 0, 0, 0, 0, 0, 0, 0, 0x05}), std::nullopt},
        {"no content", Octets({0x02, 0x00}), std::nullopt},
    };
    const std::string one = Octets({0x02, 0x01, 0x01});
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.name) + ": " + Hex(c.item));
        // Each item is tried once as boots and once as time, the other fixed at 1, so both range
        // checks run and a bad value in one leaves the other intact; RequestID 777 shows the items
        // after the clock are still read.
        const TV3Report bootsOnly = DecodeV3Report(WithClock(c.item, one));
        EXPECT_TRUE(bootsOnly.Valid);
        EXPECT_EQ(bootsOnly.EngineBoots, c.value);
        EXPECT_EQ(bootsOnly.EngineTime, 1);
        EXPECT_EQ(bootsOnly.RequestID, 777);
        const TV3Report timeOnly = DecodeV3Report(WithClock(one, c.item));
        EXPECT_TRUE(timeOnly.Valid);
        EXPECT_EQ(timeOnly.EngineBoots, 1);
        EXPECT_EQ(timeOnly.EngineTime, c.value);
    }
    // With the original items, WithClock must rebuild kAnswer exactly, which checks its offsets
    // and length arithmetic.
    EXPECT_EQ(WithClock(Octets({0x02, 0x01, 0x01}), Octets({0x02, 0x01, 0x01})), kAnswer);
}

}  // namespace
