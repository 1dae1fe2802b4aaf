/*
 * Decodes an SNMP engine ID into readable fields. DecodeEngineID checks the length first, reads
 * the 4-octet enterprise number, and picks the layout by the top bit of the first octet. In the
 * current layout DecodeFormattedValue looks the format up in a table of fixed-length formats, each
 * with its formatter, and otherwise names a variable format. Hex always holds the whole ID, and
 * Value falls back to hexadecimal whenever the value cannot be shown in its format.
 */
#include "discovery/engine_id.h"

#include <algorithm>
#include <array>
#include <charconv>

#include "discovery/mac_address.h"
#include "snmp/hex_text.h"

namespace {

// Set in the first octet of every ID of the current layout.
constexpr std::uint8_t kFormatLayoutBit = 0x80;
constexpr std::size_t kEnterpriseOctets = 4;
constexpr std::size_t kFormatOctet = 4;
constexpr std::size_t kLegacyOctets = 12;

constexpr int kTextFormat = 4;
constexpr int kOctetsFormat = 5;
constexpr int kFirstEnterpriseFormat = 128;

constexpr std::size_t kIpv6Groups = 8;

std::uint8_t OctetAt(std::string_view octets, std::size_t index) {
    return static_cast<std::uint8_t>(octets[index]);
}

// Six octets, written as the rest of the system writes a MAC address.
std::string MacText(std::string_view octets) {
    TMacAddress mac{};
    // Reached only when the value length matched the mac entry's six octets.
    std::copy_n(octets.begin(), mac.size(), mac.begin());
    return FormatMAC(mac, ":");
}

std::string Ipv4Text(std::string_view octets) {
    std::string text;
    for (std::size_t i = 0; i < octets.size(); ++i) {
        if (i > 0) {
            text.push_back('.');
        }
        text += std::to_string(OctetAt(octets, i));
    }
    return text;
}

// Lower-case groups without leading zeros, the first longest run of two or more zero groups
// written as "::".
std::string Ipv6Text(std::string_view octets) {
    std::array<unsigned, kIpv6Groups> groups{};
    for (std::size_t i = 0; i < kIpv6Groups; ++i) {
        // Two octets per group, high octet first: 0x20, 0x01 give 0x2001.
        groups[i] = (OctetAt(octets, 2 * i) << 8) | OctetAt(octets, 2 * i + 1);
    }
    std::size_t runStart = kIpv6Groups;
    // With runLength starting at 1, a single zero group never counts as a run; runStart stays at
    // 8, past every index, when no run is found.
    std::size_t runLength = 1;
    for (std::size_t start = 0; start < kIpv6Groups; ++start) {
        std::size_t end = start;
        while (end < kIpv6Groups && groups[end] == 0) {
            ++end;
        }
        // The strict comparison keeps the first of equally long runs: for 2001:db8:0:0:1:0:0:1 the
        // run at index 2 wins, giving 2001:db8::1:0:0:1.
        if (end - start > runLength) {
            runStart = start;
            runLength = end - start;
        }
    }
    std::string text;
    for (std::size_t i = 0; i < kIpv6Groups; ++i) {
        if (i == runStart) {
            text += "::";
            // Skips the rest of the run; the "::" already separates its neighbours, which is why
            // no colon is added after a text ending in ":".
            i += runLength - 1;
            continue;
        }
        if (!text.empty() && !text.ends_with(':')) {
            text.push_back(':');
        }
        std::array<char, 4> group{};
        // Four digits hold any 16-bit group, and to_chars writes lower case without leading zeros:
        // 0x0db8 becomes db8.
        const auto written =
            std::to_chars(group.data(), group.data() + group.size(), groups[i], 16);
        text.append(group.data(), written.ptr);
    }
    return text;
}

bool PrintableAscii(std::string_view text) {
    for (const char c : text) {
        // Compared as char: where char is signed, octets above 0x7F are negative and fail the
        // first test.
        if (c < 0x20 || c > 0x7E) {
            return false;
        }
    }
    return true;
}

// Formats whose value has one length, and its text.
struct TFixedFormat {
    int Code;
    const char* Name;
    std::size_t Octets;
    std::string (*Text)(std::string_view);
};
// Code is the format octet, and Octets is the value length that the format requires.
const TFixedFormat kFixedFormats[] = {
    {1, "ipv4", 4, Ipv4Text},
    {2, "ipv6", 16, Ipv6Text},
    {3, "mac", 6, MacText},
};

const char* VariableFormatName(int format) {
    if (format == kTextFormat) {
        return "text";
    }
    if (format == kOctetsFormat) {
        return "octets";
    }
    // Formats 0 and 6-127 reach here as reserved; 128 and above are enterprise-defined.
    return format >= kFirstEnterpriseFormat ? "enterprise" : "reserved";
}

// The value of an ID of the current layout; the length of the whole ID is known to be valid.
void DecodeFormattedValue(TEngineID& id, std::string_view value) {
    for (const TFixedFormat& format : kFixedFormats) {
        if (format.Code == id.Format) {
            id.FormatName = format.Name;
            // A fixed format with the wrong length keeps its name but is marked invalid and shown
            // in hex.
            id.Valid = value.size() == format.Octets;
            id.Value = id.Valid ? format.Text(value) : LowerHex(value);
            return;
        }
    }
    id.FormatName = VariableFormatName(*id.Format);
    // Variable formats accept any length that the overall bounds already allowed.
    id.Valid = true;
    id.Value =
        id.Format == kTextFormat && PrintableAscii(value) ? std::string(value) : LowerHex(value);
}

}  // namespace

TEngineID DecodeEngineID(std::string_view octets) {
    TEngineID id;
    id.Hex = LowerHex(octets);
    // Out of bounds, Enterprise stays 0, FormatName stays empty, and Value is the whole ID in hex.
    if (octets.size() < kEngineIDMinOctets || octets.size() > kEngineIDMaxOctets) {
        id.Value = id.Hex;
        return id;
    }
    for (std::size_t i = 0; i < kEnterpriseOctets; ++i) {
        // The first four octets are read high octet first: 80 00 00 09 give 0x80000009.
        id.Enterprise = (id.Enterprise << 8) | OctetAt(octets, i);
    }
    // Clearing bit 31 removes the layout bit, so 0x80000009 becomes enterprise 9.
    id.Enterprise &= ~(std::uint32_t{kFormatLayoutBit} << 24);
    if ((OctetAt(octets, 0) & kFormatLayoutBit) == 0) {
        id.FormatName = "legacy";
        // A legacy ID is valid only at exactly 12 octets; the octets after the enterprise number
        // are shown in hex whatever their count.
        id.Valid = octets.size() == kLegacyOctets;
        id.Value = LowerHex(octets.substr(kEnterpriseOctets));
        return id;
    }
    id.Format = OctetAt(octets, kFormatOctet);
    // The value starts after octet index 4, so a 5-octet ID has an empty value.
    DecodeFormattedValue(id, octets.substr(kFormatOctet + 1));
    return id;
}
