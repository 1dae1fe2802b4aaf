#pragma once

// Dotted text read one number at a time: the arcs of an object identifier ("1.3.6.1") and the
// parts of an IPv4 address ("192.168.1.10") follow the same rule.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "snmp/parse_integer.h"

// Removes the part before the first "." and that "." from `text` (all of it when there is no
// "."), and returns the part read with ParseInteger: 0 when it is empty, not a number or out of
// the signed 32-bit range. Inline, as it runs once for every arc of every name encoded.
inline std::int32_t TakeDottedNumber(std::string_view& text) {
    std::size_t end = 0;
    while (end < text.size() && text[end] != '.') {
        ++end;
    }
    const std::int32_t number = ParseInteger(text.substr(0, end), 0);
    text.remove_prefix(end < text.size() ? end + 1 : end);
    return number;
}
