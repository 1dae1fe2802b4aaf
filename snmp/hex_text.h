#pragma once

// Octets shown as text, two lower-case hexadecimal digits each: "\x01\xAB" gives "01ab".

#include <string>
#include <string_view>

std::string LowerHex(std::string_view octets);
