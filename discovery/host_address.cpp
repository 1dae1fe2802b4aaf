/*
 * Reads IPv4 and IPv6 text into THostAddress, writes it back as text, and orders, compares and
 * hashes it. Parse picks the family by whether the text holds a colon. Dotted text goes through
 * ReadDotted and ReadDecimalPart. IPv6 text goes through ReadIpv6, which splits at "::" and has
 * ReadGroups read each side. Output goes through DottedText or Ipv6Text. The constructors here
 * keep both families in one 16-octet array in network order, with IPv4 in the first four octets
 * and zeros after them, so comparison and equality can run memcmp over all 16.
 */
#include "discovery/host_address.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "snmp/parse_integer.h"

namespace {

constexpr std::size_t kIpv4Octets = 4;
constexpr std::size_t kIpv6Groups = 8;
// Four hexadecimal digits fill the 16 bits of one group.
constexpr std::size_t kLargestGroupDigits = 4;
constexpr std::uint32_t kLargestOctet = 255;
constexpr int kHexBase = 16;

// Decimal digits without a leading zero, up to `largest`.
std::optional<std::uint32_t> ReadDecimalPart(std::string_view text, std::uint32_t largest) {
    // At most three digits keeps the value under 1000 before the range check, so nothing
    // overflows; a lone "0" still passes.
    if (text.empty() || text.size() > 3 || (text.size() > 1 && text.front() == '0')) {
        return std::nullopt;
    }
    std::uint32_t value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9') {
            return std::nullopt;
        }
        value = value * 10 + static_cast<std::uint32_t>(c - '0');
    }
    return value <= largest ? std::optional(value) : std::nullopt;
}

// The first three parts end at a dot and the fourth takes all that remains, so "1.2.3.4.5" leaves
// a dot in the fourth part and fails as a non-digit, and "1.2.3" finds no third dot.
std::optional<std::array<std::uint8_t, kIpv4Octets>> ReadDotted(std::string_view text) {
    std::array<std::uint8_t, kIpv4Octets> octets{};
    for (std::size_t part = 0; part < kIpv4Octets; ++part) {
        const bool last = part + 1 == kIpv4Octets;
        const std::size_t end = last ? text.size() : text.find('.');
        if (end == std::string_view::npos) {
            return std::nullopt;
        }
        const auto value = ReadDecimalPart(text.substr(0, end), kLargestOctet);
        if (!value) {
            return std::nullopt;
        }
        octets[part] = static_cast<std::uint8_t>(*value);
        text.remove_prefix(last ? end : end + 1);
    }
    return octets;
}

// The groups of one side of "::", each 16 bits; a dotted IPv4 address at the very end counts as
// two. Nothing when a group is malformed.
std::optional<std::vector<std::uint16_t>> ReadGroups(std::string_view text, bool mayEndInIpv4) {
    std::vector<std::uint16_t> groups;
    // An empty side is valid: "::1" has nothing before the gap.
    if (text.empty()) {
        return groups;
    }
    for (;;) {
        const std::size_t colon = text.find(':');
        const std::string_view group = text.substr(0, colon);
        if (colon == std::string_view::npos && mayEndInIpv4 &&
            group.find('.') != std::string_view::npos) {
            const auto ipv4 = ReadDotted(group);
            if (!ipv4) {
                return std::nullopt;
            }
            groups.push_back(static_cast<std::uint16_t>((*ipv4)[0] << 8 | (*ipv4)[1]));
            groups.push_back(static_cast<std::uint16_t>((*ipv4)[2] << 8 | (*ipv4)[3]));
            return groups;
        }
        // An empty group comes from a stray colon, as in "1:2:" or ":1".
        if (group.empty() || group.size() > kLargestGroupDigits) {
            return std::nullopt;
        }
        std::uint32_t value = 0;
        for (const char c : group) {
            // A negative value from HexDigitValue is taken as a non-hexadecimal character.
            const int digit = HexDigitValue(c);
            if (digit < 0) {
                return std::nullopt;
            }
            value = value * kHexBase + static_cast<std::uint32_t>(digit);
        }
        groups.push_back(static_cast<std::uint16_t>(value));
        if (colon == std::string_view::npos) {
            return groups;
        }
        text.remove_prefix(colon + 1);
    }
}

std::optional<THostAddress::TOctets> ReadIpv6(std::string_view text) {
    const std::size_t gap = text.find("::");
    std::optional<std::vector<std::uint16_t>> before;
    std::optional<std::vector<std::uint16_t>> after;
    if (gap == std::string_view::npos) {
        before = ReadGroups(text, true);
        // An empty after side lets the joining below serve both cases.
        after.emplace();
        if (!before || before->size() != kIpv6Groups) {
            return std::nullopt;
        }
    } else {
        // Searching from gap + 1 also catches ":::", whose second "::" starts one character later.
        if (text.find("::", gap + 1) != std::string_view::npos) {
            return std::nullopt;
        }
        before = ReadGroups(text.substr(0, gap), false);
        after = ReadGroups(text.substr(gap + 2), true);
        // "::" stands for one zero group at least.
        if (!before || !after || before->size() + after->size() >= kIpv6Groups) {
            return std::nullopt;
        }
    }
    std::vector<std::uint16_t> groups = *before;
    // Zeros fill the gap up to where the after side must start: "fe80::1" has before [fe80] and
    // after [1], so it is resized to 7 groups and then 1 is appended, giving fe80:0:0:0:0:0:0:1.
    groups.resize(kIpv6Groups - after->size());
    groups.insert(groups.end(), after->begin(), after->end());
    THostAddress::TOctets octets{};
    for (std::size_t i = 0; i < kIpv6Groups; ++i) {
        octets[2 * i] = static_cast<std::uint8_t>(groups[i] >> 8);
        octets[2 * i + 1] = static_cast<std::uint8_t>(groups[i] & 0xFF);
    }
    return octets;
}

// Reads four octets from the pointer, which is used both for IPv4 and for the tail of an
// IPv4-mapped address.
std::string DottedText(const std::uint8_t* octets) {
    std::string text;
    for (std::size_t i = 0; i < kIpv4Octets; ++i) {
        if (i != 0) {
            text += '.';
        }
        text += std::to_string(octets[i]);
    }
    return text;
}

// ::ffff:a.b.c.d, an IPv4 address seen through an IPv6 socket.
bool IsIpv4Mapped(const THostAddress::TOctets& octets) {
    // Ten zero octets, then 0xFF at octets 10 and 11, then the IPv4 address in the last four.
    constexpr std::size_t kMarkAt = 10;
    return std::all_of(octets.begin(), octets.begin() + kMarkAt, [](auto o) { return o == 0; }) &&
           octets[kMarkAt] == 0xFF && octets[kMarkAt + 1] == 0xFF;
}

std::string Ipv6Text(const THostAddress::TOctets& octets) {
    if (IsIpv4Mapped(octets)) {
        // kIpv6Groups + 4 is offset 12, the last four octets.
        return "::ffff:" + DottedText(octets.data() + kIpv6Groups + 4);
    }
    std::array<std::uint16_t, kIpv6Groups> groups{};
    for (std::size_t i = 0; i < kIpv6Groups; ++i) {
        groups[i] = static_cast<std::uint16_t>(octets[2 * i] << 8 | octets[2 * i + 1]);
    }
    // The longest run of zero groups, the first of equal ones, when it holds two or more.
    std::size_t bestStart = kIpv6Groups;
    // bestLength starts at 1 and only a strictly longer run replaces it, which enforces both the
    // minimum of two and the first of equal runs; a bestStart left at kIpv6Groups matches no
    // index, so no "::" is written.
    std::size_t bestLength = 1;
    for (std::size_t i = 0; i < kIpv6Groups;) {
        std::size_t end = i;
        while (end < kIpv6Groups && groups[end] == 0) {
            ++end;
        }
        if (end - i > bestLength) {
            bestStart = i;
            bestLength = end - i;
        }
        // Jumps past a run just measured, or by one over a non-zero group.
        i = end == i ? i + 1 : end;
    }
    constexpr char kDigits[] = "0123456789abcdef";
    std::string text;
    for (std::size_t i = 0; i < kIpv6Groups; ++i) {
        if (i == bestStart) {
            text += "::";
            // Skips the rest of the run; ++i then lands after it, and since the text ends in ':'
            // no colon is added: 2001:db8:0:0:0:0:0:1 becomes 2001:db8::1.
            i += bestLength - 1;
            continue;
        }
        if (!text.empty() && text.back() != ':') {
            text += ':';
        }
        bool leading = true;
        for (int shift = 12; shift >= 0; shift -= 4) {
            const int digit = groups[i] >> shift & 0xF;
            // Leading zero digits are dropped but the last digit is always written, so 0x0db8
            // prints as db8 and a zero group as 0.
            if (digit != 0 || shift == 0 || !leading) {
                text += kDigits[digit];
                leading = false;
            }
        }
    }
    return text;
}

}  // namespace

THostAddress THostAddress::Ipv4(std::uint32_t value) {
    THostAddress address;
    for (std::size_t i = 0; i < kIpv4Octets; ++i) {
        // Most significant byte first: 0xC0A80001 gives 192.168.0.1.
        address.FOctets[i] = static_cast<std::uint8_t>(value >> (8 * (kIpv4Octets - 1 - i)));
    }
    return address;
}

THostAddress THostAddress::Ipv6(const TOctets& octets, std::uint32_t scopeId) {
    THostAddress address;
    address.FFamily = TFamily::Ipv6;
    address.FOctets = octets;
    address.FScopeId = scopeId;
    return address;
}

std::optional<THostAddress> THostAddress::Parse(std::string_view text) {
    // No colon means dotted IPv4; the default address supplies the family and the zero octets
    // after the first four.
    if (text.find(':') == std::string_view::npos) {
        const auto octets = ReadDotted(text);
        if (!octets) {
            return std::nullopt;
        }
        THostAddress address;
        std::copy(octets->begin(), octets->end(), address.FOctets.begin());
        return address;
    }
    const auto octets = ReadIpv6(text);
    // Parsed IPv6 text carries no zone, so the scope id stays 0.
    return octets ? std::optional(Ipv6(*octets)) : std::nullopt;
}

std::uint32_t THostAddress::Ipv4Value() const {
    if (!IsIpv4()) {
        return 0;
    }
    std::uint32_t value = 0;
    for (std::size_t i = 0; i < kIpv4Octets; ++i) {
        value = value << 8 | FOctets[i];
    }
    return value;
}

bool THostAddress::IsLinkLocal() const {
    // The prefix is 0xFE followed by the bits 10 at the top of the second octet, so fe80 through
    // febf qualify.
    return !IsIpv4() && FOctets[0] == 0xFE && (FOctets[1] & 0xC0) == 0x80;
}

std::string THostAddress::Text() const {
    return IsIpv4() ? DottedText(FOctets.data()) : Ipv6Text(FOctets);
}

// The octets compared as memory: network order sorts as the addresses do.
std::strong_ordering THostAddress::operator<=>(const THostAddress& other) const {
    // Ipv4 is declared before Ipv6 in TFamily, so IPv4 sorts first.
    if (const auto order = FFamily <=> other.FFamily; order != 0) {
        return order;
    }
    // Unsigned byte order over network-order octets is numeric order; for two IPv4 addresses built
    // here, the trailing twelve octets are zero in both and decide nothing.
    if (const int order = std::memcmp(FOctets.data(), other.FOctets.data(), FOctets.size());
        order != 0) {
        return order < 0 ? std::strong_ordering::less : std::strong_ordering::greater;
    }
    return FScopeId <=> other.FScopeId;
}

bool THostAddress::operator==(const THostAddress& other) const {
    // Compares the same three fields as operator<=>, so equality agrees with the ordering.
    return FFamily == other.FFamily && FScopeId == other.FScopeId &&
           std::memcmp(FOctets.data(), other.FOctets.data(), FOctets.size()) == 0;
}

std::size_t std::hash<THostAddress>::operator()(const THostAddress& address) const noexcept {
    // An IPv4 address is its own hash, as the standard library hashes integers: a sweep's
    // neighbouring addresses land in neighbouring buckets.
    if (address.IsIpv4()) {
        return address.Ipv4Value();
    }
    // IPv6: the octets as two words and the scope as a third, mixed as MurmurHash3 finishes.
    std::uint64_t high = 0;
    std::uint64_t low = 0;
    // memcpy loads the octets as words without reading the array through a misaligned 64-bit
    // pointer.
    std::memcpy(&high, address.Ipv6Octets().data(), sizeof high);
    std::memcpy(&low, address.Ipv6Octets().data() + sizeof high, sizeof low);
    const auto mix = [](std::uint64_t value) {
        value ^= value >> 33;
        value *= 0xFF51AFD7ED558CCDULL;
        value ^= value >> 33;
        value *= 0xC4CEB9FE1A85EC53ULL;
        return value ^ (value >> 33);
    };
    // The scope is mixed first, then combined with the low word and mixed, then with the high word
    // and mixed; each part passes through a mix, and the scope, which equality compares, feeds the
    // hash.
    return static_cast<std::size_t>(mix(high ^ mix(low ^ mix(address.ScopeId()))));
}
