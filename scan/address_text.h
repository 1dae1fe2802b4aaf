#pragma once

#include <cstdint>
#include <string>

// Dotted decimal of an IPv4 address in host byte order.
std::string AddressText(std::uint32_t address);
