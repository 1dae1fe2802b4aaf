#include "scan/address_text.h"

#include <algorithm>

namespace {

constexpr int kAddressParts = 4;
constexpr int kBitsPerPart = 8;
constexpr std::uint32_t kLargestPart = 255;
constexpr std::uint32_t kNumberCeiling = 1000;

}  // namespace

std::string AddressText(std::uint32_t address) {
    return std::to_string(address >> 24) + "." + std::to_string((address >> 16) & 0xFF) + "." +
           std::to_string((address >> 8) & 0xFF) + "." + std::to_string(address & 0xFF);
}

std::optional<std::uint32_t> ReadDecimal(std::string_view text) {
    if (text.empty() || (text.size() > 1 && text.front() == '0')) {
        return std::nullopt;
    }
    std::uint32_t value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9') {
            return std::nullopt;
        }
        value = std::min(value * 10 + static_cast<std::uint32_t>(c - '0'), kNumberCeiling);
    }
    return value;
}

std::optional<std::uint32_t> ReadDottedQuad(std::string_view text) {
    std::uint32_t address = 0;
    for (int part = 0; part < kAddressParts; ++part) {
        const bool last = part == kAddressParts - 1;
        const std::size_t end = last ? text.size() : text.find('.');
        if (end == std::string_view::npos) {
            return std::nullopt;
        }
        const std::optional<std::uint32_t> number = ReadDecimal(text.substr(0, end));
        if (!number || *number > kLargestPart) {
            return std::nullopt;
        }
        address = address << kBitsPerPart | *number;
        text.remove_prefix(last ? end : end + 1);
    }
    return address;
}
