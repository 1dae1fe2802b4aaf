#pragma once

// The zone of a link-local IPv6 address, "%eth0" in "fe80::1%eth0": which interface's link it
// is on. The system numbers interfaces; people name them, on Windows by number too.

#include <cstdint>
#include <optional>
#include <string>

#include "discovery/host_address.h"

// How a zone of interface `index` is written: its name on Linux, its number on Windows, where
// people write zones so; the number when the system no longer knows the interface.
std::string ZoneName(std::uint32_t index);

// A zone written as the interface's number: decimal digits, without sign or leading zero.
std::optional<std::uint32_t> ZoneNumber(const std::string& zone);

// The address's text, with "%" and its zone when it has a scope.
std::string ZonedText(const THostAddress& address);
