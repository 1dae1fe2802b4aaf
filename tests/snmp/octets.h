#pragma once

// Message buffers written as octet lists in tests, and shown as hexadecimal in failures.

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

inline std::string Octets(std::initializer_list<std::uint8_t> octets) {
    return {octets.begin(), octets.end()};
}

inline std::string Hex(std::string_view octets) {
    constexpr std::string_view kDigits = "0123456789ABCDEF";
    std::string text;
    for (const char c : octets) {
        const auto octet = static_cast<unsigned char>(c);
        if (!text.empty()) {
            text.push_back(' ');
        }
        text.push_back(kDigits[octet >> 4]);
        text.push_back(kDigits[octet & 0x0F]);
    }
    return text;
}
