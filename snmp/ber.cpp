/*
 * Each encoder fills a fresh string through a short-lived TBerWriter, which cuts the string to its
 * length when it goes away. DecodeLength runs a TOctetCursor from the caller's position and writes
 * the new position back.
 */
#include "snmp/ber.h"

#include "snmp/ber_writer.h"
#include "snmp/octet_cursor.h"

namespace {

// Room for the longest length or integer: a count or sign octet and four more.
constexpr std::size_t kNumberRoom = 5;

}  // namespace

// The 32-bit cast makes -1 read as 0xFFFFFFFF, whose long form 84 FF FF FF FF is exactly the five
// octets of kNumberRoom.
std::string EncodeLength(std::int32_t length) {
    std::string out;
    TBerWriter(out, kNumberRoom).Length(static_cast<std::uint32_t>(length));
    return out;
}

std::uint32_t DecodeLength(std::int32_t& position, std::string_view buffer) {
    TOctetCursor cursor(buffer, position);
    const std::uint32_t length = cursor.TakeLength();
    position = cursor.Position();
    return length;
}

std::string EncodeSignedInt(std::int32_t value) {
    std::string out;
    TBerWriter(out, kNumberRoom).SignedInt(value);
    return out;
}

std::string EncodeUnsignedInt(std::int32_t value) {
    std::string out;
    TBerWriter(out, kNumberRoom).UnsignedInt(value);
    return out;
}

std::string EncodeItem(std::string_view content, std::int32_t tag) {
    std::string out;
    // The room holds one tag octet, up to five length octets and the content: 200 content octets
    // need 1 + 2 + 200 = 203 of the 206 set aside.
    TBerWriter(out, content.size() + 1 + kNumberRoom).Item(content, tag);
    return out;
}
