#pragma once

// OBJECT IDENTIFIER content and its dotted decimal text ("1.3.6.1.2.1.1.1.0").

#include <cstdint>
#include <string>
#include <string_view>

class TBerWriter;

// Arcs per first sub-identifier: the first two arcs a and b travel as 40 * a + b.
inline constexpr std::uint32_t kArcsPerFirstSubId = 40;

// Sub-identifiers travel in base 128: seven bits per octet, most significant group first, with
// bit 7 set on every octet but the last.
inline constexpr int kSubIdBits = 7;
inline constexpr std::uint8_t kMoreFollows = 0x80;

// One sub-identifier in base 128, most significant group first, bit 7 set on all octets but the
// last. A negative argument is taken as its unsigned 32-bit pattern (five octets).
std::string EncodeSubId(std::int32_t value);

// Reads one sub-identifier at `position` of `content` and moves past it, accumulating in 32 bits.
// A sub-identifier cut by the end of the content ends as though one octet 00 followed: one more
// shift, and the position moves two past the last octet.
std::int32_t DecodeSubId(std::int32_t& position, std::string_view content);

// Removes the next arc and its "." from `text` (all of it when there is no ".") and returns the
// arc, read as TakeDottedNumber reads it: 0 when empty or not a number.
std::int32_t TakeOidArc(std::string& text);

// Content octets of a dotted OID: 40 * a + b for the first two arcs (an exhausted text gives 0),
// then one sub-identifier per further arc. The empty text gives 00. Arcs are read with
// TakeDottedNumber; a negative one is written as its unsigned 32-bit pattern.
std::string OidTextToBer(std::string_view text);
// The same octets written in place, for the codec's encoders.
void WriteOidTextToBer(TBerWriter& writer, std::string_view text);

// Dotted text of OID content. The first sub-identifier v gives the first two arcs: below 80,
// v div 40 and v mod 40; from 80 on, 2 and v - 80. Arcs are written as unsigned decimals, so a
// sub-identifier of 2^31 or more keeps its value. The empty content gives the empty text.
std::string BerToOidText(std::string_view content);
