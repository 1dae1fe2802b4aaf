/*
 * Formats MAC octets as hexadecimal text, and finds the MAC of an IPv4 text address through
 * ResolveNeighbour, turning a failed parse or an empty lookup into the empty text.
 */
#include "discovery/mac_address.h"

#include <optional>

#include "snmp/ip_address.h"

std::string FormatMAC(const TMacAddress& octets, std::string_view separator) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string text;
    for (std::size_t i = 0; i < octets.size(); ++i) {
        if (i > 0) {
            text += separator;
        }
        // High nibble first: 0x1A gives "1A".
        text += kDigits[octets[i] >> 4];
        text += kDigits[octets[i] & 0x0F];
    }
    return text;
}

std::string GetMACFromIP(const std::string& ip, char separator) {
    const std::optional<TIpv4Octets> octets = ReadIpv4Text(ip);
    if (!octets) {
        return {};
    }
    const std::uint32_t address = static_cast<std::uint32_t>((*octets)[0]) << 24 |
                                  static_cast<std::uint32_t>((*octets)[1]) << 16 |
                                  static_cast<std::uint32_t>((*octets)[2]) << 8 | (*octets)[3];
    // The window shows no MAC whatever the reason: it has no place for the system's.
    const std::optional<TMacAddress> mac = ResolveNeighbour(THostAddress::Ipv4(address)).Mac;
    // The one separator character is passed as a one-character view.
    return mac ? FormatMAC(*mac, std::string_view(&separator, 1)) : std::string();
}
