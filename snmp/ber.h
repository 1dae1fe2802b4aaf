#pragma once

// Basic Encoding Rules for lengths, integers and items (tag, length, content).
//
// A message buffer is a std::string holding one octet per char. Positions in it count from 1 and
// belong to the caller; the reading functions advance them. Nothing here keeps state or raises.

#include <cstdint>
#include <string>
#include <string_view>

// Lengths below this take one octet; longer ones take 0x80 plus the count of octets that follow.
inline constexpr std::uint32_t kShortLengthLimit = 0x80;

// Tag bit that marks a constructed item.
inline constexpr std::uint8_t kConstructedBit = 0x20;

// Length octets, short form below 128, otherwise long form without leading zero octets. A negative
// argument is taken as its unsigned 32-bit pattern.
std::string EncodeLength(std::int32_t length);

// Reads the length octets at `position` and moves past them. An octet beyond the end of the buffer
// reads as 0 and is still stepped over; of a long form, only the last four octets count.
std::uint32_t DecodeLength(std::int32_t& position, std::string_view buffer);

// INTEGER content: the shortest big-endian form with a sign octet for values of 0 or more; always
// the four octets of the 32-bit pattern for negative values (-1 gives FF FF FF FF).
std::string EncodeSignedInt(std::int32_t value);

// Counter, Gauge and TimeTicks content: the argument's 32 bits as an unsigned number, shortest
// big-endian form with no sign octet (200 gives C8); with bit 31 set, the four octets of the
// pattern.
std::string EncodeUnsignedInt(std::int32_t value);

// The item: the low 8 bits of `tag`, the content's length, the content.
std::string EncodeItem(std::string_view content, std::int32_t tag);
