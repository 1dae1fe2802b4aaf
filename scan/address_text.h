#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// Dotted decimal of an IPv4 address in host byte order.
std::string AddressText(std::uint32_t address);

// Decimal digits only, without a leading zero, which other tools read as octal. Large numbers
// read as 1000, above every bound they are checked against, so that no run of digits overflows.
std::optional<std::uint32_t> ReadDecimal(std::string_view text);

// Four decimal parts of 0 to 255 separated by single dots, and nothing else; host byte order.
std::optional<std::uint32_t> ReadDottedQuad(std::string_view text);
