/*
 * Tests the BER encoders and decoders: lengths in short and long form, signed and unsigned 32-bit
 * integers, tag-length-content items, and TBerWriter, which builds nested items in place at the
 * end of a caller's string. The free functions are the reference: every writer test builds the
 * same octets both ways and compares them. The decoders DecodeLength and ReadItem read back what
 * the encoders wrote, over values at every octet boundary. Decoder positions are 1-based and end
 * one past the last octet read.
 */
#include "snmp/ber.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "snmp/ber_writer.h"
#include "snmp/ip_address.h"
#include "snmp/item_reader.h"
#include "snmp/oid.h"
#include "snmp/varbind.h"
#include "tests/snmp/octets.h"

namespace {

constexpr std::int32_t kMaxInt = std::numeric_limits<std::int32_t>::max();
constexpr std::int32_t kMinInt = std::numeric_limits<std::int32_t>::min();

// value is the encoder's input (a length in the length test), and octets is the exact encoding
// expected.
struct TEncodeCase {
    std::int32_t value;
    std::string octets;
};

// Values around every octet boundary, both signs, and the ends of the range.
std::vector<std::int32_t> BoundaryValues() {
    std::vector<std::int32_t> values{0, kMaxInt, kMinInt};
    for (int bit = 0; bit < 31; ++bit) {
        // The shift stops at bit 30 because 1 << 31 overflows int32; up to 2^30 + 1, power ± 1 and
        // its negation stay in range, and both range ends come from the first list.
        const std::int32_t power = std::int32_t{1} << bit;
        for (const std::int32_t v : {power - 1, power, power + 1}) {
            values.push_back(v);
            values.push_back(-v);
        }
    }
    return values;
}

TEST(EncodeLength, UsesTheShortFormBelow128AndTheLongFormAbove) {
    // Lengths up to 127 fit in one octet; from 128 on, a first octet of 0x80 plus a count gives
    // how many length octets follow, so 300 = 0x012C is written 82 01 2C.
    EXPECT_EQ(kShortLengthLimit, 128U);
    const TEncodeCase cases[] = {
        {0, Octets({0x00})},
        {1, Octets({0x01})},
        {127, Octets({0x7F})},
        {128, Octets({0x81, 0x80})},
        {200, Octets({0x81, 0xC8})},
        {255, Octets({0x81, 0xFF})},
        {256, Octets({0x82, 0x01, 0x00})},
        {300, Octets({0x82, 0x01, 0x2C})},
        {65535, Octets({0x82, 0xFF, 0xFF})},
        {65536, Octets({0x83, 0x01, 0x00, 0x00})},
        {kMaxInt, Octets({0x84, 0x7F, 0xFF, 0xFF, 0xFF})},
        // Negative lengths are written as their unsigned 32-bit pattern.
        {-1, Octets({0x84, 0xFF, 0xFF, 0xFF, 0xFF})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        // Comparing hex texts makes a failure print readable octets.
        EXPECT_EQ(Hex(EncodeLength(c.value)), Hex(c.octets));
    }
}

TEST(DecodeLength, ReadsBothFormsAndCountsMissingOctetsAsZero) {
    struct TCase {
        std::string buffer;
        // start is where the length octets begin (1-based), and end is the position expected after
        // reading them.
        std::int32_t start;
        std::uint32_t length;
        std::int32_t end;
    };
    // For example, 82 01 2C from position 1: 0x82 says two octets follow, 0x01 * 256 + 0x2C = 300,
    // and the position moves past all three octets to 4. A start of 0 lies before the buffer and
    // reads as a length of 0.
    const TCase cases[] = {
        {Octets({0x7F}), 1, 127, 2},
        {Octets({0x80}), 1, 0, 2},
        {Octets({0x81, 0x80}), 1, 128, 3},
        {Octets({0x82, 0x01, 0x2C}), 1, 300, 4},
        {Octets({0x84, 0x00, 0x00, 0x00, 0x05}), 1, 5, 6},
        {Octets({0x84, 0xFF, 0xFF, 0xFF, 0xFF}), 1, 0xFFFFFFFF, 6},
        // Of more than four length octets only the last four count.
        {Octets({0x85, 0x01, 0x00, 0x00, 0x00, 0x05}), 1, 5, 7},
        // Cut length octets read as 0 and are stepped over all the same.
        {Octets({0x82, 0x01}), 1, 256, 4},
        {Octets({0x84}), 1, 0, 6},
        {"", 1, 0, 2},
        {Octets({0x30, 0x26}), 2, 38, 3},
        {Octets({0x30, 0x26}), 0, 0, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(Hex(c.buffer) + " from " + std::to_string(c.start));
        std::int32_t position = c.start;
        EXPECT_EQ(DecodeLength(position, c.buffer), c.length);
        EXPECT_EQ(position, c.end);
    }
}

TEST(DecodeLength, ReadsBackEveryEncodedLength) {
    for (const std::int32_t length : BoundaryValues()) {
        if (length < 0) {
            continue;
        }
        const std::string octets = EncodeLength(length);
        std::int32_t position = 1;
        EXPECT_EQ(DecodeLength(position, octets), static_cast<std::uint32_t>(length)) << length;
        // With 1-based positions, one past the whole encoding is its size + 1.
        EXPECT_EQ(position, static_cast<std::int32_t>(octets.size()) + 1) << length;
    }
}

// A positive value whose first octet has the top bit set gets a leading 0x00, so 128 is 00 80 and
// does not read as negative. Every negative value takes all four octets, even -1.
TEST(EncodeSignedInt, WritesTheShortestFormForPositivesAndFourOctetsForNegatives) {
    const TEncodeCase cases[] = {
        {0, Octets({0x00})},
        {127, Octets({0x7F})},
        {128, Octets({0x00, 0x80})},
        {255, Octets({0x00, 0xFF})},
        {256, Octets({0x01, 0x00})},
        {32767, Octets({0x7F, 0xFF})},
        {32768, Octets({0x00, 0x80, 0x00})},
        {kMaxInt, Octets({0x7F, 0xFF, 0xFF, 0xFF})},
        {-1, Octets({0xFF, 0xFF, 0xFF, 0xFF})},
        {-128, Octets({0xFF, 0xFF, 0xFF, 0x80})},
        {kMinInt, Octets({0x80, 0x00, 0x00, 0x00})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(Hex(EncodeSignedInt(c.value)), Hex(c.octets));
    }
}

// The unsigned encoder writes the 32-bit pattern in its fewest octets, so 200 is C8 where the
// signed one writes 00 C8.
TEST(EncodeUnsignedInt, WritesNoSignOctet) {
    const TEncodeCase cases[] = {
        {0, Octets({0x00})},
        {200, Octets({0xC8})},
        {65535, Octets({0xFF, 0xFF})},
        {kMaxInt, Octets({0x7F, 0xFF, 0xFF, 0xFF})},
        {-1, Octets({0xFF, 0xFF, 0xFF, 0xFF})},
        {-2147483647, Octets({0x80, 0x00, 0x00, 0x01})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(Hex(EncodeUnsignedInt(c.value)), Hex(c.octets));
    }
}

TEST(EncodeSignedInt, ReadsBackThroughTheItemReader) {
    for (const std::int32_t value : BoundaryValues()) {
        // ReadItem gives the content of an INTEGER item as decimal text, so the round trip ends at
        // the value's own to_string.
        const std::string item = EncodeItem(EncodeSignedInt(value), kIntegerTag);
        std::int32_t position = 1;
        std::int32_t type = 0;
        EXPECT_EQ(ReadItem(position, item, type), std::to_string(value));
        EXPECT_EQ(type, kIntegerTag);
        EXPECT_EQ(position, static_cast<std::int32_t>(item.size()) + 1);
    }
}

TEST(EncodeUnsignedInt, ReadsBackAsTheUnsignedPattern) {
    for (const std::int32_t value : BoundaryValues()) {
        // Each of the three unsigned tags reads back as the decimal of the 32-bit pattern, e.g. -1
        // as "4294967295".
        for (const std::int32_t tag : {kCounterTag, kGaugeTag, kTimeTicksTag}) {
            const std::string item = EncodeItem(EncodeUnsignedInt(value), tag);
            std::int32_t position = 1;
            std::int32_t type = 0;
            EXPECT_EQ(ReadItem(position, item, type),
                      std::to_string(static_cast<std::uint32_t>(value)));
            EXPECT_EQ(type, tag);
        }
    }
}

TEST(EncodeItem, WritesTagLengthAndContent) {
    EXPECT_EQ(Hex(EncodeItem("", kNullTag)), "05 00");
    EXPECT_EQ(Hex(EncodeItem(Octets({0x2B}), kObjectIdTag)), "06 01 2B");
    // Only the low 8 bits of the tag are written.
    EXPECT_EQ(Hex(EncodeItem("a", 0x1A4)), "A4 01 61");
    const std::string content(200, 'x');
    // 200 octets of content need the long form, so the header is 04 81 C8.
    EXPECT_EQ(EncodeItem(content, kOctetStringTag), Octets({0x04, 0x81, 0xC8}) + content);
}

TEST(TBerWriter, NestedItemsBuiltInPlaceMatchWrappedOnes) {
    // Contents on both sides of the short-form limit, nested, into buffers that start too small
    // or large enough, so that lengths widen and storage grows at every step.
    for (const std::size_t size : {0, 1, 100, 127, 128, 300, 70000}) {
        // A room of 0 or 3 is too small and forces storage to grow; 2 * size + 20 holds the whole
        // nest.
        for (const std::size_t room : {std::size_t{0}, std::size_t{3}, 2 * size + 20}) {
            SCOPED_TRACE(std::to_string(size) + " octets, room " + std::to_string(room));
            const std::string content(size, 'v');
            const std::string wrapped =
                EncodeItem(EncodeItem(content, kOctetStringTag) + EncodeItem(content, kOpaqueTag) +
                               EncodeItem(EncodeSignedInt(-1), kIntegerTag),
                           kSequenceTag);

            std::string built = "prefix";
            {
                // The writer appends after what the string already holds, so "prefix" must
                // survive. Begin gives a value that End takes back to close the item it opened.
                TBerWriter writer(built, room);
                const std::size_t outer = writer.Begin(kSequenceTag);
                const std::size_t first = writer.Begin(kOctetStringTag);
                writer.Octets(content);
                writer.End(first);
                writer.Item(content, kOpaqueTag);
                writer.SignedIntItem(-1, kIntegerTag);
                writer.End(outer);
            }
            EXPECT_EQ(built, "prefix" + wrapped);
        }
    }
}

// Every kind of write the message encoders make, with names and values whose octets outgrow their
// text ("-1" is five octets as an arc, four as an INTEGER) and a list long enough for a long-form
// length.
void WriteEveryKind(TBerWriter& writer) {
    // The reference below shows that each varbind call writes its name as an OBJECT IDENTIFIER
    // item, followed directly by its value item, with no sequence of its own.
    const std::size_t list = writer.Begin(kSequenceTag);
    EncodeIntVarBind(writer, "1.3.6.1.2.1.1.1.0", -1, kIntegerTag);
    EncodeUIntVarBind(writer, "-1.-1.-1", -1, kCounterTag);
    EncodeOidVarBind(writer, "2.999.$FFFFFFFF", "1.3.-1.2147483647");
    // The address text has five parts, but IpTextToOctets always yields four octets.
    EncodeIpVarBind(writer, "1", "192.168.1.10.5");
    EncodeNullVarBind(writer, "");
    // 200 octets of opaque content make the list's length need the long form.
    EncodeRawVarBind(writer, ".", std::string(200, 'v'), kOpaqueTag);
    writer.SignedIntItem(7, kIntegerTag);
    writer.End(list);
}

// The same octets put together from the free functions, item by item.
std::string EveryKindWrapped() {
    const auto name = [](std::string_view text) {
        return EncodeItem(OidTextToBer(text), kObjectIdTag);
    };
    return EncodeItem(
        name("1.3.6.1.2.1.1.1.0") + EncodeItem(EncodeSignedInt(-1), kIntegerTag) +
            name("-1.-1.-1") + EncodeItem(EncodeUnsignedInt(-1), kCounterTag) +
            name("2.999.$FFFFFFFF") + EncodeItem(OidTextToBer("1.3.-1.2147483647"), kObjectIdTag) +
            name("1") + EncodeItem(IpTextToOctets("192.168.1.10.5"), kIpAddressTag) + name("") +
            EncodeItem("", kNullTag) + name(".") + EncodeItem(std::string(200, 'v'), kOpaqueTag) +
            EncodeItem(EncodeSignedInt(7), kIntegerTag),
        kSequenceTag);
}

TEST(TBerWriter, AnyRoomSetAsideGivesTheSameOctets) {
    // The room set aside is only a hint: from none at all to more than enough, every write must
    // still land inside the buffer and the octets must not change.
    const std::string expected = "prefix" + EveryKindWrapped();
    // Every room from none to one more than the whole output is tried.
    for (std::size_t room = 0; room <= expected.size() + 1; ++room) {
        std::string built = "prefix";
        {
            TBerWriter writer(built, room);
            WriteEveryKind(writer);
        }
        // ASSERT stops at the first room that differs, rather than reporting every later room as
        // well.
        ASSERT_EQ(Hex(built), Hex(expected)) << "room " << room;
    }
}

}  // namespace
