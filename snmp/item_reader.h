#pragma once

// Reading one item of a message buffer back as text plus a type code.

#include <cstdint>
#include <string>
#include <string_view>

// Tags the codec tells apart; the type code of a value is its item's tag.
inline constexpr std::int32_t kIntegerTag = 0x02;
inline constexpr std::int32_t kOctetStringTag = 0x04;
inline constexpr std::int32_t kNullTag = 0x05;
inline constexpr std::int32_t kObjectIdTag = 0x06;
inline constexpr std::int32_t kSequenceTag = 0x30;
inline constexpr std::int32_t kIpAddressTag = 0x40;
inline constexpr std::int32_t kCounterTag = 0x41;
inline constexpr std::int32_t kGaugeTag = 0x42;
inline constexpr std::int32_t kTimeTicksTag = 0x43;
inline constexpr std::int32_t kOpaqueTag = 0x44;
inline constexpr std::int32_t kCounter64Tag = 0x46;

// Returns the text of the item at `position` (counted from 1), sets `type` to its tag and moves the
// position past it:
// - INTEGER: signed decimal of the low 32 bits; Counter, Gauge, TimeTicks, Counter64: unsigned
//   decimal of the low 64 bits; IpAddress: each octet in decimal joined by "."; OBJECT IDENTIFIER:
//   BerToOidText; NULL: empty; every other primitive: the content octets.
// - A constructed item (tag bit 0x20) gives "$" and the tag in two upper-case hexadecimal digits,
//   and leaves the position at its content, so the next call reads the first item inside it.
// - With fewer than two octets left, the text is empty, the type 5 (NULL) and the position stays.
// - A content running past the end of the buffer gives the empty text with the tag as type, and
//   leaves the position at the start of that content.
// Never raises and never reads outside `buffer`.
std::string ReadItem(std::int32_t& position, std::string_view buffer, std::int32_t& type);
