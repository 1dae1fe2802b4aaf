#pragma once

#include <compare>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "discovery/host_address.h"

// A network of either family: its first address and its prefix length.
struct TAddressBlock {
    THostAddress Network;  // host bits clear, no scope
    int Prefix = 32;

    // The block of `prefix` bits that holds `address`.
    static TAddressBlock Of(const THostAddress& address, int prefix);
    // The subnet of an interface's IPv4 address, from its broadcast (the address with every host
    // bit set); a /32 for a broadcast that is not one of the address's.
    static TAddressBlock OfBroadcast(std::uint32_t address, std::uint32_t broadcast);
    // Whether `address` is of the block's family and inside it, whatever its scope.
    bool Contains(const THostAddress& address) const;
    // How many addresses the block holds; the largest value for 2^64 and more.
    std::uint64_t Size() const;
    // The address `offset` places after the first; `offset` below Size().
    THostAddress At(std::uint64_t offset) const;
    std::string Text() const;  // "198.18.0.0/24", "fd00:198:18::/64"
    auto operator<=>(const TAddressBlock&) const = default;
};

// The bits of an address of `family`: 32 or 128.
int AddressBits(THostAddress::TFamily family);

// "a.b.c.d/len" with a length of 0 to 32, or an IPv6 address and a length of 0 to 128; host bits
// in the address are dropped. None for anything else, a zone included.
std::optional<TAddressBlock> ReadAddressBlock(std::string_view text);
