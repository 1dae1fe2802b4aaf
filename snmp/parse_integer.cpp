/*
 * Reads signed 32-bit integers from decimal or hexadecimal text. The anonymous helpers trim the
 * text, detect a prefix and accumulate digits for ParseInteger. The magnitude is built unsigned
 * and the sign is applied last, so each path gives a 32-bit pattern or the caller's default.
 */
#include "snmp/parse_integer.h"

namespace {

// The negative limit is one larger than the positive one, so "-2147483648" is accepted while
// "2147483648" gives the default.
constexpr std::uint64_t kLargestPositive = 2147483647;
constexpr std::uint64_t kLargestNegative = 2147483648;

bool IsBlank(char c) {
    // Every control octet, space and NUL counts as blank. Octets above 0x7F do not, because of the
    // unsigned cast.
    return static_cast<unsigned char>(c) <= 0x20;
}

std::string_view Trim(std::string_view text) {
    while (!text.empty() && IsBlank(text.front())) {
        text.remove_prefix(1);
    }
    while (!text.empty() && IsBlank(text.back())) {
        text.remove_suffix(1);
    }
    return text;
}

// Skips a hexadecimal prefix and reports whether there was one.
bool TakeHexPrefix(std::string_view& text) {
    if (text.starts_with('$') || text.starts_with('x') || text.starts_with('X')) {
        text.remove_prefix(1);
        return true;
    }
    if (text.starts_with("0x") || text.starts_with("0X")) {
        text.remove_prefix(2);
        return true;
    }
    return false;
}

bool ReadHex(std::string_view digits, std::uint32_t& value) {
    value = 0;
    for (const char c : digits) {
        const int digit = HexDigitValue(c);
        // The test comes before the shift, and after seven digits the value is at most 0x0FFFFFFF,
        // so "FFFFFFFF" gives 0xFFFFFFFF. Leading zeros, as in "000000001", never reach the limit.
        if (digit < 0 || value > kHexAccumulateLimit) {
            return false;
        }
        value = (value << 4) | static_cast<std::uint32_t>(digit);
    }
    return !digits.empty();
}

bool ReadDecimal(std::string_view digits, std::uint64_t limit, std::uint64_t& value) {
    value = 0;
    for (const char c : digits) {
        if (c < '0' || c > '9') {
            return false;
        }
        value = value * 10 + static_cast<std::uint64_t>(c - '0');
        // Checking after each digit keeps the value below ten times the limit plus nine, far
        // inside 64 bits, however many digits follow.
        if (value > limit) {
            return false;
        }
    }
    return !digits.empty();
}

}  // namespace

int HexDigitValue(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

std::int32_t ParseInteger(std::string_view text, std::int32_t defaultValue) {
    text = Trim(text);
    bool negative = false;
    if (text.starts_with('-') || text.starts_with('+')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    std::uint32_t pattern = 0;
    // A sign may come before the hex prefix: "-x1" negates pattern 1 to -1, and "-xFFFFFFFF" gives
    // 1.
    if (TakeHexPrefix(text)) {
        if (!ReadHex(text, pattern)) {
            return defaultValue;
        }
    } else {
        std::uint64_t magnitude = 0;
        if (!ReadDecimal(text, negative ? kLargestNegative : kLargestPositive, magnitude)) {
            return defaultValue;
        }
        pattern = static_cast<std::uint32_t>(magnitude);
    }
    // Negating in unsigned arithmetic keeps -2147483648 and the hexadecimal patterns well defined.
    return static_cast<std::int32_t>(negative ? 0U - pattern : pattern);
}
