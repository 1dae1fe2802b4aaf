/*
 * Tests TMySNMPInfo's BER message coding end to end. EncodeBuf returns a message built from the
 * header fields and the name and value lists, and DecodeBuf parses one back into the record.
 * EncodeTrap and DecodeTrap do the same for trap PDUs through the protected Buffer. Fixtures are
 * hand-laid octet tables with a note on each line, plus offsets into them for corrupting or
 * cutting messages at known points. The cases cover value-type encoding, long-form lengths, header
 * round trips, resets on a community change, truncated and malformed input, and traps whose octets
 * far outgrow their texts.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "snmp/ber.h"
#include "snmp/item_reader.h"
#include "snmp/oid.h"
#include "snmp/pdu_types.h"
#include "snmp/snmp_info.h"
#include "tests/snmp/discovery_request_octets.h"
#include "tests/snmp/octets.h"

namespace {

// Buffer is protected; tests reach it the way a derived class would.
class TTestRecord : public TMySNMPInfo {
  public:
    using TMySNMPInfo::Buffer;
    using TMySNMPInfo::TMySNMPInfo;
};

// Used both as the binding name of the discovery request and as the name expected back from
// kResponse.
const std::string kSysDescr = "1.3.6.1.2.1.1.1.0";

const std::string kResponse = Octets({
    0x30, 0x2C,                                                  // message, 44 octets
    0x02, 0x01, 0x00,                                            // version 0
    0x04, 0x06, 'p',  'u',  'b',  'l',  'i',  'c',               // community "public"
    0xA2, 0x1F,                                                  // GetResponse PDU, 31 octets
    0x02, 0x02, 0x12, 0x34,                                      // request ID 4660
    0x02, 0x01, 0x01,                                            // error status 1
    0x02, 0x01, 0x02,                                            // error index 2
    0x30, 0x13,                                                  // varbind list, 19 octets
    0x30, 0x11,                                                  // varbind, 17 octets
    0x06, 0x08, 0x2B, 0x06, 0x01, 0x02, 0x01, 0x01, 0x01, 0x00,  // name 1.3.6.1.2.1.1.1.0
    0x04, 0x05, 'L',  'i',  'n',  'u',  'x',                     // value "Linux"
});
// Index of the version's content octet: tag 0x30, length, then 0x02 0x01, so 0-based index 4.
constexpr std::size_t kResponseVersionValue = 4;

const std::string kTwoVarBindResponse = Octets({
    0x30, 0x3F,                                                  // message, 63 octets
    0x02, 0x01, 0x00,                                            // version 0
    0x04, 0x06, 'p',  'u',  'b',  'l',  'i',  'c',               // community "public"
    0xA2, 0x32,                                                  // GetResponse PDU, 50 octets
    0x02, 0x01, 0x09,                                            // request ID 9
    0x02, 0x01, 0x00,                                            // error status 0
    0x02, 0x01, 0x00,                                            // error index 0
    0x30, 0x27,                                                  // varbind list, 39 octets
    0x30, 0x11,                                                  // varbind, 17 octets
    0x06, 0x08, 0x2B, 0x06, 0x01, 0x02, 0x01, 0x01, 0x01, 0x00,  // name 1.3.6.1.2.1.1.1.0
    0x04, 0x05, 'L',  'i',  'n',  'u',  'x',                     // value "Linux"
    0x30, 0x12,                                                  // varbind, 18 octets
    0x06, 0x08, 0x2B, 0x06, 0x01, 0x02, 0x01, 0x01, 0x05, 0x00,  // name 1.3.6.1.2.1.1.5.0
    0x43, 0x06, 0x00, 0x80, 0x00, 0x00, 0x00, 0x00,              // value TimeTicks 2^39
});
// The tag, the length and six content octets of the TimeTicks value. Cutting them ends the message
// right after the second binding's name, while every length still claims the value.
constexpr std::size_t kLastValueItemSize = 8;

const std::string kTrap = Octets({
    0x30, 0x3B,                                                  // message, 59 octets
    0x02, 0x01, 0x00,                                            // version 0
    0x04, 0x06, 'p',  'u',  'b',  'l',  'i',  'c',               // community "public"
    0xA4, 0x2E,                                                  // Trap PDU, 46 octets
    0x06, 0x07, 0x2B, 0x06, 0x01, 0x04, 0x01, 0xBF, 0x08,        // enterprise 1.3.6.1.4.1.8072
    0x40, 0x04, 0xC0, 0xA8, 0x01, 0x14,                          // agent address 192.168.1.20
    0x02, 0x01, 0x06,                                            // generic trap 6
    0x02, 0x01, 0x11,                                            // specific trap 17
    0x43, 0x02, 0x00, 0xC8,                                      // time stamp 200, signed form
    0x30, 0x13,                                                  // varbind list, 19 octets
    0x30, 0x11,                                                  // varbind, 17 octets
    0x06, 0x08, 0x2B, 0x06, 0x01, 0x02, 0x01, 0x01, 0x05, 0x00,  // name 1.3.6.1.2.1.1.5.0
    0x04, 0x05, 'h',  'o',  's',  't',  '1',                     // value "host1"
});
// Index of the outer message length octet (0x3B), just after the 0x30 tag.
constexpr std::size_t kTrapOuterLength = 1;

void FillTrap(TMySNMPInfo& record) {
    // Clear comes first because it empties the bindings and sets the community and host. The host
    // here is the agent address the trap carries.
    record.Clear("public", "192.168.1.20", 162);
    record.PDUType = kTrapPdu;
    record.Enterprise = "1.3.6.1.4.1.8072";
    record.GenTrap = 6;
    record.SpecTrap = 17;
    // 200 has its top bit set in one octet (0xC8), so the signed form in kTrap needs a leading
    // 0x00.
    record.TimeTicks = 200;
    record.MIBAdd("1.3.6.1.2.1.1.5.0", "host1", kOctetStringTag);
}

// The record is cleared with the community it already has, and the host is set afterwards. It
// holds one sysDescr binding with an empty octet-string value under PDU type 0xA0. The result is
// compared octet for octet with the fixed discovery request.
TEST(EncodeBuf, TheDiscoveryRequestIsFortyOctets) {
    TMySNMPInfo record("merlak", 161);
    record.Clear("merlak", "", 0);
    record.Host = "255.255.255.255";
    record.PDUType = 0xA0;
    record.MIBAdd(kSysDescr, "", kOctetStringTag);
    const std::string message = record.EncodeBuf();
    EXPECT_EQ(message.size(), 40U);
    EXPECT_EQ(Hex(message), Hex(kDiscoveryRequestOctets));
}

TEST(EncodeBuf, WritesEachValueTypeAndDecodesItBack) {
    struct TCase {
        std::int32_t type;
        std::string value;
        std::string item;
        std::string decoded;
        std::int32_t decodedType;
    };
    // The table pins each type. INTEGER text goes through ParseInteger with 0 for failure ("abc"
    // gives 02 01 00), in the shortest signed form ("$A2" needs 00 A2). Type 0 is written as an
    // OCTET STRING, and NULL ignores its text. Counter, Gauge and TimeTicks decode as unsigned
    // text, so a written -1 reads back as 4294967295. Opaque and unknown tags carry the text
    // unchanged.
    const TCase cases[] = {
        {kIntegerTag, "-1", Octets({0x02, 0x04, 0xFF, 0xFF, 0xFF, 0xFF}), "-1", kIntegerTag},
        {kIntegerTag, "$A2", Octets({0x02, 0x02, 0x00, 0xA2}), "162", kIntegerTag},
        {kIntegerTag, "abc", Octets({0x02, 0x01, 0x00}), "0", kIntegerTag},
        {kOctetStringTag, "abc", Octets({0x04, 0x03, 'a', 'b', 'c'}), "abc", kOctetStringTag},
        {0, "abc", Octets({0x04, 0x03, 'a', 'b', 'c'}), "abc", kOctetStringTag},
        {kNullTag, "ignored", Octets({0x05, 0x00}), "", kNullTag},
        {kObjectIdTag, "1.3.6.1", Octets({0x06, 0x03, 0x2B, 0x06, 0x01}), "1.3.6.1", kObjectIdTag},
        {kIpAddressTag, "10.0.0.1", Octets({0x40, 0x04, 0x0A, 0x00, 0x00, 0x01}), "10.0.0.1",
         kIpAddressTag},
        {kCounterTag, "200", Octets({0x41, 0x01, 0xC8}), "200", kCounterTag},
        {kGaugeTag, "-1", Octets({0x42, 0x04, 0xFF, 0xFF, 0xFF, 0xFF}), "4294967295", kGaugeTag},
        {kTimeTicksTag, "$FFFFFFFF", Octets({0x43, 0x04, 0xFF, 0xFF, 0xFF, 0xFF}), "4294967295",
         kTimeTicksTag},
        // Above 2147483647 only the negative or hexadecimal form is read.
        {kTimeTicksTag, "4294967295", Octets({0x43, 0x01, 0x00}), "0", kTimeTicksTag},
        {kOpaqueTag, Octets({0x01, 0x02}), Octets({0x44, 0x02, 0x01, 0x02}), Octets({0x01, 0x02}),
         kOpaqueTag},
        {0x80, "x", Octets({0x80, 0x01, 'x'}), "x", 0x80},
        // Only the low 8 bits of a code are written as tag.
        {0x104, "x", Octets({0x04, 0x01, 'x'}), "x", kOctetStringTag},
    };
    // The single binding is last in the message, so the message's suffix is exactly the name item
    // followed by the value item. Only the enclosing SEQUENCE headers are left out of the
    // comparison.
    const std::string name = Octets({0x06, 0x03, 0x2B, 0x06, 0x01});  // name 1.3.6.1
    for (const auto& c : cases) {
        SCOPED_TRACE("type " + std::to_string(c.type) + " value \"" + c.value + "\"");
        TMySNMPInfo record("public", 161);
        record.PDUType = 0xA2;
        record.MIBAdd("1.3.6.1", c.value, c.type);
        const std::string message = record.EncodeBuf();
        const std::string varbind = name + c.item;
        ASSERT_GE(message.size(), varbind.size());
        EXPECT_EQ(Hex(message.substr(message.size() - varbind.size())), Hex(varbind));

        TMySNMPInfo decoded("public", 161);
        decoded.DecodeBuf(message);
        ASSERT_EQ(decoded.ValueCount(), 1);
        EXPECT_EQ(decoded.GetValueOID(0), "1.3.6.1");
        EXPECT_EQ(decoded.GetValue(0), c.decoded);
        EXPECT_EQ(decoded.GetValueType(0), c.decodedType);
        // The content octets as they came, which the text of a number does not keep.
        EXPECT_EQ(Hex(decoded.MIBValue[0].Octets), Hex(c.item.substr(2)));
    }
}

TEST(EncodeBuf, WritesTheRequestIdWithTheSignedEncoder) {
    TMySNMPInfo record("", 0);
    // 200 is 0xC8 with the top bit set, so the signed encoder writes two content octets, 00 C8. An
    // unsigned writer would give one.
    record.ID = 200;
    const std::string message = record.EncodeBuf();
    // message header (2), version (3), community (2), PDU header (2)
    EXPECT_EQ(Hex(message.substr(9, 4)), "02 02 00 C8");
}

TEST(EncodeBuf, NamesAddedDirectlyGetAnEmptyOctetString) {
    // A name pushed straight into MIBOID has no value. EncodeBuf pads MIBValue to match, so
    // ValueCount becomes 1, and writes 04 00 for it. The second push shows that EncodeTrap pads
    // the same way.
    TTestRecord record("", 0);
    record.MIBOID.push_back("1.3");
    const std::string emptyValue = Octets({0x30, 0x05, 0x06, 0x01, 0x2B, 0x04, 0x00});
    EXPECT_TRUE(record.EncodeBuf().ends_with(emptyValue));
    EXPECT_EQ(record.ValueCount(), 1);

    record.MIBOID.push_back("1.3");
    EXPECT_TRUE(record.EncodeTrap());
    EXPECT_TRUE(record.Buffer.ends_with(emptyValue + emptyValue));
}

TEST(EncodeBuf, IgnoresSurplusValues) {
    TMySNMPInfo record("", 0);
    // A value with no name is never written: the binding list comes out empty (30 00). The surplus
    // entry is left in MIBValue rather than trimmed.
    record.MIBValue.push_back({"surplus", kOctetStringTag, {}});
    const std::string message = record.EncodeBuf();
    EXPECT_TRUE(message.ends_with(Octets({0x30, 0x00}))) << Hex(message);
    EXPECT_EQ(record.ValueCount(), 1);
}

TEST(EncodeBuf, LongContentsUseLongFormLengthsAndDecodeBack) {
    TMySNMPInfo record("public", 161);
    record.PDUType = 0xA2;
    // The most negative ID checks the signed encoder's longest form through a round trip.
    record.ID = std::numeric_limits<std::int32_t>::min();
    // The sizes straddle each length form: 127 fits the short form, 128 and 255 need one length
    // octet (0x81), 256 and 300 need two (0x82), and 70000 needs three (0x83).
    const std::vector<std::size_t> sizes{0, 127, 128, 255, 256, 300, 70000};
    for (const std::size_t size : sizes) {
        record.MIBAdd("1.3.6.1.4.1." + std::to_string(size), std::string(size, 'd'),
                      kOctetStringTag);
    }
    const std::string message = record.EncodeBuf();
    // Over 65535 octets: three length octets.
    EXPECT_EQ(Hex(message.substr(0, 2)), "30 83");
    // Positions are 1-based, so 2 is the 0x83 octet. The decoded length is the message size minus
    // its five header octets: the tag, 0x83 and three length octets.
    std::int32_t position = 2;
    EXPECT_EQ(DecodeLength(position, message), message.size() - 5);

    TMySNMPInfo decoded("public", 161);
    decoded.DecodeBuf(message);
    EXPECT_EQ(decoded.PDUType, 0xA2);
    EXPECT_EQ(decoded.ID, record.ID);
    ASSERT_EQ(decoded.ValueCount(), static_cast<std::int32_t>(sizes.size()));
    for (std::int32_t i = 0; i < decoded.ValueCount(); ++i) {
        EXPECT_EQ(decoded.GetValueOID(i), record.GetValueOID(i));
        EXPECT_EQ(decoded.GetValue(i), record.GetValue(i));
    }
}

TEST(EncodeBuf, HeaderFieldsDecodeBack) {
    // Boundary values, including 0, the 127/128 one-octet edge, negatives and both 32-bit limits.
    // ErrorStatus and ErrorIndex are derived from each value so they differ from ID.
    for (const std::int32_t value : {0, 1, 127, 128, -1, std::numeric_limits<std::int32_t>::max(),
                                     std::numeric_limits<std::int32_t>::min()}) {
        SCOPED_TRACE(value);
        TMySNMPInfo record("c", 0);
        record.Version = value;
        record.PDUType = 0xA3;
        record.ID = value;
        record.ErrorStatus = value / 2;
        record.ErrorIndex = -value / 3;
        TMySNMPInfo decoded("c", 0);
        decoded.DecodeBuf(record.EncodeBuf());
        EXPECT_EQ(decoded.Version, record.Version);
        EXPECT_EQ(decoded.PDUType, 0xA3);
        EXPECT_EQ(decoded.ID, record.ID);
        EXPECT_EQ(decoded.ErrorStatus, record.ErrorStatus);
        EXPECT_EQ(decoded.ErrorIndex, record.ErrorIndex);
    }
}

// PDUType 162 is the GetResponse tag 0xA2, kept as read. Every header field and the single binding
// come from kResponse.
TEST(DecodeBuf, ReadsAGetResponse) {
    TMySNMPInfo record("", 0);
    record.DecodeBuf(kResponse);
    EXPECT_EQ(record.Version, 0);
    EXPECT_EQ(record.Community(), "public");
    EXPECT_EQ(record.PDUType, 162);
    EXPECT_EQ(record.ID, 4660);
    EXPECT_EQ(record.ErrorStatus, 1);
    EXPECT_EQ(record.ErrorIndex, 2);
    ASSERT_EQ(record.MIBOID.size(), 1U);
    ASSERT_EQ(record.ValueCount(), 1);
    EXPECT_EQ(record.GetValueOID(0), kSysDescr);
    EXPECT_EQ(record.GetValue(0), "Linux");
    EXPECT_EQ(record.GetValueType(0), kOctetStringTag);
}

// The record starts under another community with one binding. DecodeBuf reads version 1 first,
// then a different community, which resets the record. The version read before the reset survives,
// and the old binding does not.
TEST(DecodeBuf, KeepsTheVersionReadWhenTheCommunityResetsTheRecord) {
    std::string response = kResponse;
    response[kResponseVersionValue] = 0x01;
    TMySNMPInfo record("merlak", 161);
    record.MIBAdd("1.3.6.1.2.1.1.5.0", "old", kOctetStringTag);
    record.DecodeBuf(response);
    EXPECT_EQ(record.Version, 1);
    EXPECT_EQ(record.Community(), "public");
    ASSERT_EQ(record.ValueCount(), 1);
    EXPECT_EQ(record.GetValue(0), "Linux");
}

// The community matches, so nothing is reset and the decoded binding is appended after the one
// already held.
TEST(DecodeBuf, AppendsToTheBindingsHeldWhenTheCommunityIsTheSame) {
    TMySNMPInfo record("public", 161);
    record.MIBAdd("1.3.6.1.2.1.1.5.0", "old", kOctetStringTag);
    record.DecodeBuf(kResponse);
    ASSERT_EQ(record.ValueCount(), 2);
    EXPECT_EQ(record.GetValue(0), "old");
    EXPECT_EQ(record.GetValue(1), "Linux");
}

// Six content octets 00 80 00 00 00 00 are 2^39. The value text is not limited to 32 bits, though
// the type stays TimeTicks.
TEST(DecodeBuf, ReadsSeveralBindingsWithTheirTypes) {
    TMySNMPInfo record("", 0);
    record.DecodeBuf(kTwoVarBindResponse);
    EXPECT_EQ(record.ID, 9);
    ASSERT_EQ(record.ValueCount(), 2);
    EXPECT_EQ(record.GetValueOID(1), "1.3.6.1.2.1.1.5.0");
    EXPECT_EQ(record.GetValue(1), "549755813888");
    EXPECT_EQ(record.GetValueType(1), kTimeTicksTag);
}

TEST(DecodeBuf, AMessageCutAfterANameGivesAnEmptyNullValueAndStops) {
    // The outer lengths still claim the missing value. DecodeBuf keeps the second name but gives
    // it an empty NULL value and empty raw Octets, and leaves the first binding untouched.
    const std::string cut =
        kTwoVarBindResponse.substr(0, kTwoVarBindResponse.size() - kLastValueItemSize);
    TMySNMPInfo record("", 0);
    record.DecodeBuf(cut);
    ASSERT_EQ(record.ValueCount(), 2);
    EXPECT_EQ(record.GetValue(0), "Linux");
    EXPECT_EQ(record.GetValueOID(1), "1.3.6.1.2.1.1.5.0");
    EXPECT_EQ(record.GetValue(1), "");
    EXPECT_EQ(record.GetValueType(1), kNullTag);
    EXPECT_EQ(record.MIBValue[0].Octets, "Linux");
    EXPECT_EQ(record.MIBValue[1].Octets, "");
}

TEST(DecodeBuf, MalformedMessagesLeaveZerosAndEmptyTexts) {
    // The cases are an empty buffer, a lone tag, an empty message, an indefinite length (0x80),
    // lengths far beyond the buffer, a long form with 127 length octets, and a message cut after
    // its header.
    const std::string cases[] = {
        "",
        Octets({0x30}),
        Octets({0x30, 0x00}),
        Octets({0x30, 0x80}),
        Octets({0x30, 0x84, 0xFF, 0xFF, 0xFF, 0xFF}),
        Octets({0x30, 0x84, 0xFF, 0xFF, 0xFF, 0xFF, 0x02, 0x01}),
        Octets({0x30, 0x05, 0x04, 0x84, 0x7F, 0xFF, 0xFF, 0xFF}),
        Octets({0x30, 0xFF}),
        kResponse.substr(0, 2),
    };
    for (const auto& buffer : cases) {
        SCOPED_TRACE(Hex(buffer));
        // The record is pre-filled with another community, an ID and a binding, so the zeros
        // checked below show that fields were cleared rather than left as they were. Port is kept
        // in every case.
        TMySNMPInfo record("held", 161);
        record.ID = 5;
        record.MIBAdd("1.3", "x", kOctetStringTag);
        record.DecodeBuf(buffer);
        EXPECT_EQ(record.Community(), "");
        EXPECT_EQ(record.Version, 0);
        EXPECT_EQ(record.PDUType, 0);
        EXPECT_EQ(record.ID, 0);
        EXPECT_EQ(record.ErrorStatus, 0);
        EXPECT_EQ(record.ErrorIndex, 0);
        EXPECT_EQ(record.ValueCount(), 0);
        EXPECT_EQ(record.Port, 161);
    }
}

TEST(DecodeBuf, EveryPrefixOfAResponseDecodesWithoutFault) {
    // Every cut from the empty buffer to the whole message must decode without fault and never
    // yield more than the two bindings present.
    for (std::size_t size = 0; size <= kTwoVarBindResponse.size(); ++size) {
        TMySNMPInfo record("", 0);
        record.DecodeBuf(kTwoVarBindResponse.substr(0, size));
        EXPECT_LE(record.ValueCount(), 2) << size;
    }
}

TEST(EncodeTrap, BuildsTheTrapMessageIntoBuffer) {
    TTestRecord record("", 0);
    FillTrap(record);
    EXPECT_TRUE(record.EncodeTrap());
    // The encoded trap must match kTrap octet for octet, including the 00 C8 form of the time
    // stamp.
    EXPECT_EQ(Hex(record.Buffer), Hex(kTrap));
}

TEST(DecodeTrap, ReadsTheTrapHeldInBuffer) {
    TTestRecord record("", 0);
    record.Buffer = kTrap;
    // DecodeTrap reads the agent address into Host, the field EncodeTrap wrote it from.
    EXPECT_TRUE(record.DecodeTrap());
    EXPECT_EQ(record.Community(), "public");
    EXPECT_EQ(record.PDUType, kTrapPdu);
    EXPECT_EQ(record.Enterprise, "1.3.6.1.4.1.8072");
    EXPECT_EQ(record.Host, "192.168.1.20");
    EXPECT_EQ(record.GenTrap, 6);
    EXPECT_EQ(record.SpecTrap, 17);
    EXPECT_EQ(record.TimeTicks, 200);
    ASSERT_EQ(record.ValueCount(), 1);
    EXPECT_EQ(record.GetValueOID(0), "1.3.6.1.2.1.1.5.0");
    EXPECT_EQ(record.GetValue(0), "host1");
}

TEST(DecodeTrap, AnOuterLengthBeyondTheBufferEndsAtTheBuffersEnd) {
    TTestRecord record("", 0);
    record.Buffer = kTrap;
    // 0x7F claims far more than the 59 octets present. Decoding clamps to the buffer's end and
    // still reads the binding.
    record.Buffer[kTrapOuterLength] = 0x7F;
    EXPECT_TRUE(record.DecodeTrap());
    ASSERT_EQ(record.ValueCount(), 1);
    EXPECT_EQ(record.GetValue(0), "host1");
}

TEST(DecodeTrap, MissingItemsGiveZerosAndTheTrapPduType) {
    TTestRecord record("", 0);
    FillTrap(record);
    // Only a version and a community are present. FillTrap set every trap field first, so the
    // zeros show each was reset, and PDUType still becomes kTrapPdu with no PDU in the buffer.
    record.Buffer = Octets({
        0x30, 0x05,        // message, 5 octets
        0x02, 0x01, 0x00,  // version 0
        0x04, 0x00,        // community ""
    });
    EXPECT_TRUE(record.DecodeTrap());
    EXPECT_EQ(record.PDUType, kTrapPdu);
    EXPECT_EQ(record.Enterprise, "");
    EXPECT_EQ(record.Host, "");
    EXPECT_EQ(record.GenTrap, 0);
    EXPECT_EQ(record.SpecTrap, 0);
    EXPECT_EQ(record.TimeTicks, 0);
    EXPECT_EQ(record.ValueCount(), 0);
}

TEST(DecodeTrap, ATimeStampAboveTheSignedRangeGivesZero) {
    TTestRecord record("", 0);
    FillTrap(record);
    // -1 is written as four 0xFF octets. DecodeTrap reads them as 4294967295, which cannot be held
    // in the signed TimeTicks, so it gives 0. The 5 set before decoding shows the 0 was written,
    // and SpecTrap shows the earlier fields decoded.
    record.TimeTicks = -1;
    record.EncodeTrap();
    record.TimeTicks = 5;
    record.DecodeTrap();
    EXPECT_EQ(record.TimeTicks, 0);
    EXPECT_EQ(record.SpecTrap, 17);
}

TEST(EncodeTrap, RoundTripsEveryField) {
    TTestRecord record("", 0);
    FillTrap(record);
    // The extremes are an arc at the signed maximum, GenTrap -1 and SpecTrap at the maximum. The
    // counter "$FFFFFFFF" decodes back as "4294967295". The three values are FillTrap's binding
    // plus the two added here.
    record.Enterprise = "1.3.6.1.4.1.2147483647.1";
    record.Host = "10.20.30.40";
    record.GenTrap = -1;
    record.SpecTrap = std::numeric_limits<std::int32_t>::max();
    record.TimeTicks = 123456789;
    record.MIBAdd("1.3.6.1.2.1.2.2.1.10.1", "$FFFFFFFF", kCounterTag);
    record.MIBAdd("1.3.6.1.2.1.4.20.1.1", "127.0.0.1", kIpAddressTag);
    record.EncodeTrap();

    TTestRecord decoded("", 0);
    decoded.Buffer = record.Buffer;
    decoded.DecodeTrap();
    EXPECT_EQ(decoded.Enterprise, record.Enterprise);
    EXPECT_EQ(decoded.Host, record.Host);
    EXPECT_EQ(decoded.GenTrap, record.GenTrap);
    EXPECT_EQ(decoded.SpecTrap, record.SpecTrap);
    EXPECT_EQ(decoded.TimeTicks, record.TimeTicks);
    ASSERT_EQ(decoded.ValueCount(), 3);
    EXPECT_EQ(decoded.GetValue(1), "4294967295");
    EXPECT_EQ(decoded.GetValueType(1), kCounterTag);
    EXPECT_EQ(decoded.GetValue(2), "127.0.0.1");
}

TEST(EncodeTrap, OctetsThatOutgrowTheirTextAreWrittenInFull) {
    // Every "-1" arc takes five octets, and "-1" as an INTEGER four: far more than the texts from
    // which the record sizes its buffer.
    std::string name = "-1";
    for (int arc = 1; arc < 61; ++arc) {
        name += ".-1";
    }
    // There are 61 arcs. The first two fold to -1*40 + -1, which wraps to a five-octet
    // sub-identifier, and each of the other 59 is 0xFFFFFFFF in five octets: 60 * 5.
    const std::string arcs = OidTextToBer(name);
    ASSERT_EQ(arcs.size(), 60 * 5U);
    TTestRecord record("", 0);
    record.PDUType = kTrapPdu;
    record.Enterprise = name;
    // Each "-1" octet of the address is written as 0xFF, four octets in all.
    record.Host = "-1.-1.-1.-1";
    record.GenTrap = 0;
    record.SpecTrap = 0;
    record.TimeTicks = 0;
    record.MIBAdd(name, "-1", kIntegerTag);
    record.MIBAdd(name, name, kObjectIdTag);
    record.EncodeTrap();

    // The expected trap is built from the same encoders. Generic and specific trap and the time
    // stamp are 0. The message has version 0 and an empty community, because the record was made
    // with "" and never cleared.
    const std::string zero = EncodeItem(EncodeSignedInt(0), kIntegerTag);
    const std::string oid = EncodeItem(arcs, kObjectIdTag);
    const std::string varbinds =
        EncodeItem(oid + EncodeItem(EncodeSignedInt(-1), kIntegerTag), kSequenceTag) +
        EncodeItem(oid + oid, kSequenceTag);
    const std::string pdu = oid + EncodeItem(Octets({0xFF, 0xFF, 0xFF, 0xFF}), kIpAddressTag) +
                            zero + zero + EncodeItem(EncodeSignedInt(0), kTimeTicksTag) +
                            EncodeItem(varbinds, kSequenceTag);
    EXPECT_EQ(Hex(record.Buffer),
              Hex(EncodeItem(zero + EncodeItem("", kOctetStringTag) + EncodeItem(pdu, kTrapPdu),
                             kSequenceTag)));
}

}  // namespace
