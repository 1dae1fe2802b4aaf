#pragma once

#include <compare>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "discovery/host_address.h"

// An IPv4 network: its first address and its prefix length.
struct TAddressBlock {
    std::uint32_t Network = 0;  // host byte order, host bits clear
    int Prefix = 32;

    // The block of `prefix` bits that holds `address`.
    static TAddressBlock Of(std::uint32_t address, int prefix);
    // The subnet of an interface's address, from its broadcast (the address with every host bit
    // set); a /32 for a broadcast that is not one of the address's.
    static TAddressBlock OfBroadcast(std::uint32_t address, std::uint32_t broadcast);
    std::uint32_t Mask() const;
    bool Contains(std::uint32_t address) const;
    // False for an IPv6 address.
    bool Contains(const THostAddress& address) const;
    std::uint32_t Last() const;
    std::string Text() const;  // "198.18.0.0/24"
    auto operator<=>(const TAddressBlock&) const = default;
};

// "a.b.c.d/len" with a length of 0 to 32; host bits in a.b.c.d are dropped. None for anything
// else.
std::optional<TAddressBlock> ReadAddressBlock(std::string_view text);
