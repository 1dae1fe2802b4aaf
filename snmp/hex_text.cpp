/*
 * Each octet becomes two lower-case digits, high nibble first.
 */
#include "snmp/hex_text.h"

std::string LowerHex(std::string_view octets) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string text;
    text.reserve(octets.size() * 2);
    for (const char c : octets) {
        // Converted to unsigned so that octets above 0x7F index the table correctly.
        const auto octet = static_cast<unsigned char>(c);
        text += kDigits[octet >> 4];
        text += kDigits[octet & 0x0F];
    }
    return text;
}
