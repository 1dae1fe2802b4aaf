#pragma once

// One address of a host, IPv4 or IPv6, as the scanner keeps it: read where text comes in, written
// where text goes out, compared and hashed everywhere between.

#include <array>
#include <compare>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

class THostAddress {
  public:
    enum class TFamily : std::uint8_t { Ipv4, Ipv6 };
    using TOctets = std::array<std::uint8_t, 16>;

    // 0.0.0.0.
    THostAddress() = default;
    // An IPv4 address from its host-order value.
    static THostAddress Ipv4(std::uint32_t value);
    // An IPv6 address from its network-order octets, on the link of `scopeId` (0: none).
    static THostAddress Ipv6(const TOctets& octets, std::uint32_t scopeId = 0);

    // Strict text: four decimal parts of 0 to 255 without leading zeros, or IPv6 as RFC 4291
    // writes it (groups of 1 to 4 hexadecimal digits, one "::" at most, a dotted IPv4 address as
    // its last 32 bits), without a zone. Nothing for anything else.
    static std::optional<THostAddress> Parse(std::string_view text);

    TFamily Family() const { return FFamily; }
    bool IsIpv4() const { return FFamily == TFamily::Ipv4; }
    // The host-order value of an IPv4 address; 0 for IPv6.
    std::uint32_t Ipv4Value() const;
    // The octets in network order: 4 of them for IPv4, 16 for IPv6.
    const std::uint8_t* Octets() const { return FOctets.data(); }
    std::size_t OctetCount() const { return IsIpv4() ? 4 : 16; }
    // The 16 octets of an IPv6 address; zeros but the first 4 for IPv4.
    const TOctets& Ipv6Octets() const { return FOctets; }
    std::uint32_t ScopeId() const { return FScopeId; }
    // fe80::/10, whose addresses mean something on one link only.
    bool IsLinkLocal() const;

    // Dotted decimal, or RFC 5952's text of IPv6 (lower case, the longest run of two or more zero
    // groups as "::", the first of equal runs; an IPv4-mapped address as ::ffff:a.b.c.d), without
    // the zone.
    std::string Text() const;

    // IPv4 before IPv6, then by octets, then by scope.
    std::strong_ordering operator<=>(const THostAddress& other) const;
    bool operator==(const THostAddress& other) const;

  private:
    TFamily FFamily = TFamily::Ipv4;
    TOctets FOctets{};
    std::uint32_t FScopeId = 0;
};

template <>
struct std::hash<THostAddress> {
    std::size_t operator()(const THostAddress& address) const noexcept;
};
