#pragma once

// One item located without building its text, for the codec's decoders: ReadItem is built on
// these, and the message record reads its header fields and skips its SEQUENCEs with them
// directly. Defined here so that they inline into the decoders' loops.

#include <cstdint>
#include <string>
#include <string_view>

#include "snmp/ber.h"
#include "snmp/item_reader.h"
#include "snmp/octet_cursor.h"
#include "snmp/parse_integer.h"

struct TItemView {
    std::int32_t type = kNullTag;  // what ReadItem gives as type code
    bool complete = false;         // tag, length and content all lie in the buffer
    // Of a complete item: a primitive's content, or the octets inside a constructed one, where
    // the cursor stays.
    std::string_view content;
};

// Finds the item at the cursor and moves the cursor as ReadItem moves the position.
inline TItemView LocateItem(TOctetCursor& cursor) {
    TItemView item;
    const std::uint64_t remaining = cursor.Remaining();
    if (remaining < 2) {
        return item;
    }
    const auto* octets = reinterpret_cast<const std::uint8_t*>(cursor.Here());
    const std::uint8_t tag = octets[0];
    item.type = tag;
    std::uint64_t length = octets[1];
    if (length < kShortLengthLimit) {
        // Short form, the usual case: both octets are known to be there.
        cursor.Skip(2);
        item.complete = length <= remaining - 2;
    } else {
        cursor.Skip(1);
        length = cursor.TakeLength();
        item.complete = cursor.Has(length);
    }
    // A constructed item leaves the cursor at its content, where its first inner item starts.
    if (item.complete) {
        item.content =
            tag & kConstructedBit ? std::string_view(cursor.Here(), length) : cursor.Take(length);
    }
    return item;
}

// INTEGER content as a signed 32-bit value: the sign from bit 7 of the first octet, only the low
// 32 bits kept, 0 when empty.
inline std::int32_t SignedValue(std::string_view content) {
    // Starting from all ones sign-extends a negative number.
    std::uint32_t value = 0;
    if (!content.empty() && (static_cast<unsigned char>(content.front()) & 0x80)) {
        value = ~value;
    }
    for (const char octet : content) {
        value = (value << 8) | static_cast<unsigned char>(octet);
    }
    return static_cast<std::int32_t>(value);
}

// The text that ReadItem gives for the item.
std::string ItemText(const TItemView& item);

// The item read as ParseInteger reads its text, without building the text where it is known:
// "$" and a tag in hexadecimal reads as the tag, and an INTEGER's decimal reads back exactly.
inline std::int32_t ItemInteger(const TItemView& item, std::int32_t defaultValue) {
    if (item.complete && (item.type & kConstructedBit)) {
        return item.type;
    }
    if (item.complete && item.type == kIntegerTag) {
        return SignedValue(item.content);
    }
    return ParseInteger(ItemText(item), defaultValue);
}
