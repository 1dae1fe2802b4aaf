#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Texts that the scanner's tests compare, written independently of the code under test.

// Dotted decimal of a host-order address.
inline std::string DottedText(std::uint32_t address) {
    return std::to_string(address >> 24) + '.' + std::to_string(address >> 16 & 0xFF) + '.' +
           std::to_string(address >> 8 & 0xFF) + '.' + std::to_string(address & 0xFF);
}

inline std::string Join(const std::vector<std::string>& texts, const std::string& separator) {
    std::string joined;
    for (const std::string& text : texts) {
        joined += (joined.empty() ? "" : separator) + text;
    }
    return joined;
}
