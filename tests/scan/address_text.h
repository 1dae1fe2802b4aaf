#pragma once

#include <cstdint>
#include <string>

// Dotted decimal of a host-order address, written independently of the code under test.
inline std::string AddressText(std::uint32_t address) {
    return std::to_string(address >> 24) + '.' + std::to_string(address >> 16 & 0xFF) + '.' +
           std::to_string(address >> 8 & 0xFF) + '.' + std::to_string(address & 0xFF);
}
