/*
 * Turns one located item into the text that ReadItem returns. LocateItem finds the item and moves
 * the cursor, and ItemText then picks the form from the tag. An incomplete item gives empty text;
 * a constructed one gives "$" and its tag, with its content left for the next call; a primitive
 * item is rendered by ContentText.
 */
#include "snmp/item_reader.h"

#include <array>
#include <charconv>

#include "snmp/item_view.h"
#include "snmp/octet_cursor.h"
#include "snmp/oid.h"

namespace {

// The longest decimal a number of up to 64 bits takes.
constexpr std::size_t kDecimalRoom = 20;
// An IpAddress octet takes at most three digits and a dot.
constexpr std::size_t kTextPerAddressOctet = 4;

// Twenty characters hold the longest unsigned 64-bit decimal, 18446744073709551615, as well as any
// signed 32-bit value.
template <typename Number>
std::string DecimalText(Number value) {
    std::array<char, kDecimalRoom> digits{};
    const auto end = std::to_chars(digits.data(), digits.data() + digits.size(), value).ptr;
    return {digits.data(), end};
}

// Octets are shifted in most significant first, so only the last eight count. Content 01 00 gives
// "256", and empty content gives "0".
std::string UnsignedText(std::string_view content) {
    std::uint64_t value = 0;
    for (const char octet : content) {
        value = (value << 8) | static_cast<unsigned char>(octet);
    }
    return DecimalText(value);
}

std::string DottedOctetsText(std::string_view content) {
    std::string text(content.size() * kTextPerAddressOctet, '\0');
    char* out = text.data();
    char* const end = out + text.size();
    for (const char octet : content) {
        if (out != text.data()) {
            *out++ = '.';
        }
        out = std::to_chars(out, end, static_cast<unsigned char>(octet)).ptr;
    }
    text.resize(static_cast<std::size_t>(out - text.data()));
    return text;
}

// For example, SEQUENCE 0x30 gives "$30".
std::string ConstructedText(std::uint8_t tag) {
    constexpr std::string_view kHexDigits = "0123456789ABCDEF";
    return {'$', kHexDigits[tag >> 4], kHexDigits[tag & 0x0F]};
}

// Tags not listed here, such as OCTET STRING and Opaque, give their raw content octets.
std::string ContentText(std::uint8_t tag, std::string_view content) {
    switch (tag) {
        case kIntegerTag:
            return DecimalText(SignedValue(content));
        case kCounterTag:
        case kGaugeTag:
        case kTimeTicksTag:
        case kCounter64Tag:
            return UnsignedText(content);
        case kIpAddressTag:
            return DottedOctetsText(content);
        case kObjectIdTag:
            return BerToOidText(content);
        case kNullTag:
            return {};
        default:
            return std::string(content);
    }
}

}  // namespace

std::string ItemText(const TItemView& item) {
    if (!item.complete) {
        return {};
    }
    const auto tag = static_cast<std::uint8_t>(item.type);
    // The constructed test comes before the tag switch, so a constructed tag never reaches
    // ContentText.
    if (tag & kConstructedBit) {
        return ConstructedText(tag);
    }
    return ContentText(tag, item.content);
}

// The position and type are written back even for an incomplete item, before its text is built.
std::string ReadItem(std::int32_t& position, std::string_view buffer, std::int32_t& type) {
    TOctetCursor cursor(buffer, position);
    const TItemView item = LocateItem(cursor);
    position = cursor.Position();
    type = item.type;
    return ItemText(item);
}
