/*
 * Tests ReadItem. It reads the BER item at a 1-based position in a buffer, returns its content as
 * text, reports the item's tag through its type argument and moves the position onward. Primitives
 * come back as decimal, dotted or raw text. A constructed item comes back as "$" and its tag in
 * hex, with the position left at its content, so that repeated calls walk down into nested items.
 * A start outside the buffer, or content that would run past its end, gives empty text and no read
 * outside the buffer.
 */
#include "snmp/item_reader.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "tests/snmp/octets.h"

namespace {

// Serves as the largest possible start position.
constexpr std::int32_t kMaxInt = std::numeric_limits<std::int32_t>::max();

// name labels the trace; start and end are the 1-based positions before and after the call; type
// is the tag expected to be reported.
struct TReadCase {
    std::string name;
    std::string buffer;
    std::int32_t start;
    std::string text;
    std::int32_t type;
    std::int32_t end;
};

void ExpectRead(const TReadCase& c) {
    SCOPED_TRACE(c.name + ": " + Hex(c.buffer));
    std::int32_t position = c.start;
    // -1 is a value no case expects, so each check shows that ReadItem sets the type on every
    // call, with kNullTag when nothing could be read.
    std::int32_t type = -1;
    EXPECT_EQ(ReadItem(position, c.buffer, type), c.text);
    EXPECT_EQ(type, c.type);
    EXPECT_EQ(position, c.end);
}

// An INTEGER with more than four content octets keeps the last four, so 01 00 00 00 05 reads as 5.
// The unsigned tags read more octets than that: seven 0xFF octets give 2^56 - 1 =
// 72057594037927935. An IpAddress prints as many parts as it has octets.
TEST(ReadItem, GivesEachPrimitiveAsText) {
    const TReadCase cases[] = {
        {"integer -1", Octets({0x02, 0x01, 0xFF}), 1, "-1", kIntegerTag, 4},
        {"integer 255", Octets({0x02, 0x02, 0x00, 0xFF}), 1, "255", kIntegerTag, 5},
        {"integer empty", Octets({0x02, 0x00}), 1, "0", kIntegerTag, 3},
        {"integer -128", Octets({0x02, 0x01, 0x80}), 1, "-128", kIntegerTag, 4},
        {"integer 128", Octets({0x02, 0x02, 0x00, 0x80}), 1, "128", kIntegerTag, 5},
        {"integer min", Octets({0x02, 0x04, 0x80, 0x00, 0x00, 0x00}), 1, "-2147483648", kIntegerTag,
         7},
        {"integer last four octets", Octets({0x02, 0x05, 0x01, 0x00, 0x00, 0x00, 0x05}), 1, "5",
         kIntegerTag, 8},
        {"counter", Octets({0x41, 0x01, 0xC8}), 1, "200", kCounterTag, 4},
        {"gauge", Octets({0x42, 0x02, 0x00, 0xC8}), 1, "200", kGaugeTag, 5},
        {"timeticks", Octets({0x43, 0x05, 0x00, 0xFF, 0xFF, 0xFF, 0xFF}), 1, "4294967295",
         kTimeTicksTag, 8},
        {"seven-octet counter", Octets({0x41, 0x07, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}), 1,
         "72057594037927935", kCounterTag, 10},
        {"largest counter64",
         Octets({0x46, 0x09, 0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}), 1,
         "18446744073709551615", kCounter64Tag, 12},
        {"ip address", Octets({0x40, 0x04, 0xC0, 0xA8, 0x01, 0x0A}), 1, "192.168.1.10",
         kIpAddressTag, 7},
        {"short ip address", Octets({0x40, 0x02, 0x01, 0x02}), 1, "1.2", kIpAddressTag, 5},
        {"empty ip address", Octets({0x40, 0x00}), 1, "", kIpAddressTag, 3},
        {"oid", Octets({0x06, 0x03, 0x2B, 0x06, 0x01}), 1, "1.3.6.1", kObjectIdTag, 6},
        {"null", Octets({0x05, 0x00}), 1, "", kNullTag, 3},
        {"null with content", Octets({0x05, 0x02, 0xAA, 0xBB}), 1, "", kNullTag, 5},
        {"octet string", Octets({0x04, 0x03, 'a', 'b', 'c'}), 1, "abc", kOctetStringTag, 6},
        {"empty octet string", Octets({0x04, 0x00}), 1, "", kOctetStringTag, 3},
        {"opaque", Octets({0x44, 0x02, 0x01, 0x02}), 1, Octets({0x01, 0x02}), kOpaqueTag, 5},
        {"other primitive", Octets({0x13, 0x02, 'h', 'i'}), 1, "hi", 0x13, 5},
        {"second item", Octets({0x05, 0x00, 0x02, 0x01, 0x07}), 3, "7", kIntegerTag, 6},
    };
    for (const auto& c : cases) {
        ExpectRead(c);
    }
}

// The position stops right after the header: 30 0C leaves it at 3, and the long form 30 81 01
// leaves it at 4.
TEST(ReadItem, StopsAtTheContentOfAConstructedItem) {
    const TReadCase cases[] = {
        {"sequence", Octets({0x30, 0x0C}) + std::string(12, '\0'), 1, "$30", kSequenceTag, 3},
        {"get response", Octets({0xA2, 0x03, 0x02, 0x01, 0x00}), 1, "$A2", 0xA2, 3},
        {"empty trap pdu", Octets({0xA4, 0x00}), 1, "$A4", 0xA4, 3},
        {"long form", Octets({0x30, 0x81, 0x01, 0x00}), 1, "$30", kSequenceTag, 4},
    };
    for (const auto& c : cases) {
        ExpectRead(c);
    }
}

TEST(ReadItem, LongFormLengths) {
    const std::string content(128, 'x');
    // 81 80 gives a length of 128: the tag is at 1, the length octets at 2 and 3, the content at 4
    // to 131, so the item ends at 132.
    ExpectRead({"81 80", Octets({0x04, 0x81, 0x80}) + content, 1, content, kOctetStringTag, 132});
    ExpectRead({"84 00 00 00 05", Octets({0x04, 0x84, 0x00, 0x00, 0x00, 0x05}) + "hello", 1,
                "hello", kOctetStringTag, 12});
    ExpectRead({"80", Octets({0x04, 0x80}), 1, "", kOctetStringTag, 3});
}

// A start outside the buffer leaves the position where it was, and the type reads as kNullTag.
TEST(ReadItem, NeverReadsOutsideTheBuffer) {
    const TReadCase cases[] = {
        {"empty buffer", "", 1, "", kNullTag, 1},
        {"one octet", Octets({0x02}), 1, "", kNullTag, 1},
        {"on the last octet", Octets({0x02, 0x01, 0xFF}), 3, "", kNullTag, 3},
        {"past the end", Octets({0x02, 0x01, 0xFF}), 9, "", kNullTag, 9},
        {"position 0", Octets({0x02, 0x01, 0xFF}), 0, "", kNullTag, 0},
        {"negative position", Octets({0x02, 0x01, 0xFF}), -5, "", kNullTag, -5},
        {"largest position", Octets({0x02, 0x01, 0xFF}), kMaxInt, "", kNullTag, kMaxInt},
        // A content that would end after the buffer: empty text, the position at the content.
        {"cut content", Octets({0x04, 0x05, 'a', 'b', 'c'}), 1, "", kOctetStringTag, 3},
        {"cut sequence", Octets({0x30, 0x05, 0x02, 0x01}), 1, "", kSequenceTag, 3},
        {"hostile length", Octets({0x04, 0x84, 0xFF, 0xFF, 0xFF, 0xFF, 'a'}), 1, "",
         kOctetStringTag, 7},
        {"hostile 2^31 length", Octets({0x02, 0x84, 0x80, 0x00, 0x00, 0x00, 0x01}), 1, "",
         kIntegerTag, 7},
        // Length octets missing: they read as 0 and the position still moves past them.
        {"cut length octets", Octets({0x04, 0x82, 0x00}), 1, "", kOctetStringTag, 5},
        {"127 length octets", Octets({0x04, 0xFF}), 1, "", kOctetStringTag, 130},
    };
    for (const auto& c : cases) {
        ExpectRead(c);
    }
}

TEST(ReadItem, WalksTheDiscoveryRequestItemByItem) {
    const std::string request = Octets({
        0x30, 0x26, 0x02, 0x01, 0x00, 0x04, 0x06, 'm',  'e',  'r',  'l',  'a',  'k',  0xA0,
        0x19, 0x02, 0x01, 0x00, 0x02, 0x01, 0x00, 0x02, 0x01, 0x00, 0x30, 0x0E, 0x30, 0x0C,
        0x06, 0x08, 0x2B, 0x06, 0x01, 0x02, 0x01, 0x01, 0x01, 0x00, 0x04, 0x00,
    });
    struct TStep {
        std::string text;
        std::int32_t type;
    };
    const std::vector<TStep> expected{
        {"$30", kSequenceTag},       {"0", kIntegerTag},
        {"merlak", kOctetStringTag}, {"$A0", 0xA0},
        {"0", kIntegerTag},          {"0", kIntegerTag},
        {"0", kIntegerTag},          {"$30", kSequenceTag},
        {"$30", kSequenceTag},       {"1.3.6.1.2.1.1.1.0", kObjectIdTag},
        {"", kOctetStringTag},
    };
    // Each constructed header leaves the position at its content, so eleven calls cover all 40
    // octets of the message.
    std::int32_t position = 1;
    for (const auto& step : expected) {
        std::int32_t type = 0;
        EXPECT_EQ(ReadItem(position, request, type), step.text);
        EXPECT_EQ(type, step.type);
    }
    // After the last item, the position is one past the buffer, size + 1 = 41.
    EXPECT_EQ(position, static_cast<std::int32_t>(request.size()) + 1);
}

}  // namespace
