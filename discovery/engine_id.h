#pragma once

// An SNMP engine ID made readable (RFC 3411, SnmpEngineID). With the first bit of the first octet
// set, octets 1 to 4 are the enterprise number (that bit cleared), octet 5 the format and the rest
// the value; with it clear, an older layout: 4 octets of enterprise number, then 8 octets of the
// enterprise's own choosing.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// Engine IDs are 5 to 32 octets long.
inline constexpr std::size_t kEngineIDMinOctets = 5;
inline constexpr std::size_t kEngineIDMaxOctets = 32;

struct TEngineID {
    // The length, and the value's length for its format, are as RFC 3411 allows. When not, the
    // fields below still say what could be read, and Value holds the value octets in hexadecimal
    // (the whole ID's when its length is out of bounds).
    bool Valid = false;
    std::uint32_t Enterprise = 0;
    // The format octet; none in the older layout.
    std::optional<int> Format;
    // "ipv4", "ipv6", "mac", "text", "octets", "enterprise", "reserved" or "legacy"; empty when
    // the length is out of bounds.
    std::string FormatName;
    // Dotted IPv4, IPv6 text (RFC 5952), a MAC as AA:BB:CC:DD:EE:FF, text of printable ASCII as
    // it stands; anything else as lower-case hexadecimal.
    std::string Value;
    // The whole ID as lower-case hexadecimal, whatever its length.
    std::string Hex;
};

TEngineID DecodeEngineID(std::string_view octets);
