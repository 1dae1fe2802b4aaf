#pragma once

// Dotted text read one number at a time: the arcs of an object identifier ("1.3.6.1") and the
// parts of an IPv4 address ("192.168.1.10") follow the same rule.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "snmp/parse_integer.h"

// Plain decimal parts of up to this many digits cannot leave the signed 32-bit range.
inline constexpr std::size_t kPlainDigitsLimit = 9;

// Removes the part before the first "." and that "." from `text` (all of it when there is no
// "."), and returns the part read with ParseInteger: 0 when it is empty, not a number or out of
// the signed 32-bit range. Inline, as it runs once for every arc of every name encoded; a part of
// plain decimal digits, the usual arc, is read on the way, anything else goes to ParseInteger.
inline std::int32_t TakeDottedNumber(std::string_view& text) {
    std::size_t end = 0;
    std::uint32_t plain = 0;
    while (end < text.size() && text[end] >= '0' && text[end] <= '9') {
        plain = plain * 10 + static_cast<std::uint32_t>(text[end] - '0');
        ++end;
    }
    const bool isPlain =
        end > 0 && end <= kPlainDigitsLimit && (end == text.size() || text[end] == '.');
    if (!isPlain) {
        while (end < text.size() && text[end] != '.') {
            ++end;
        }
    }
    const std::int32_t number =
        isPlain ? static_cast<std::int32_t>(plain) : ParseInteger(text.substr(0, end), 0);
    text.remove_prefix(end < text.size() ? end + 1 : end);
    return number;
}
