#pragma once

// The codec's one rule for reading a number from text.

#include <cstdint>
#include <string_view>

// Hexadecimal digits are added only while the value read so far fits in 28 bits, which allows
// eight significant digits: the whole 32-bit pattern, read as a signed number.
inline constexpr std::uint32_t kHexAccumulateLimit = 0x0FFFFFFF;

// The value of a hexadecimal digit of either case; -1 for another character.
int HexDigitValue(char c);

// Reads `text` as a signed 32-bit integer: octets up to 0x20 are dropped from both ends, then an
// optional "-" or "+", then either decimal digits within the signed 32-bit range or, after "$",
// "x", "X", "0x" or "0X", hexadecimal digits. Anything else (no digit, trailing characters, a value
// out of range) gives `defaultValue`. Never raises.
std::int32_t ParseInteger(std::string_view text, std::int32_t defaultValue);
