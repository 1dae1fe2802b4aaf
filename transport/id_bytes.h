#pragma once

#include <cstdint>
#include <vector>

// The octets of one datagram, one element per octet.
using TIdBytes = std::vector<std::uint8_t>;
