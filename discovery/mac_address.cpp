#include "discovery/mac_address.h"

#include <cstring>
#include <optional>

#include "snmp/ip_address.h"

std::string FormatMAC(const TMacAddress& octets, std::string_view separator) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string text;
    for (std::size_t i = 0; i < octets.size(); ++i) {
        if (i > 0) {
            text += separator;
        }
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
    std::uint32_t address = 0;  // in network byte order: the octets as they stand
    std::memcpy(&address, octets->data(), sizeof address);
    // The window shows no MAC whatever the reason: it has no place for the system's.
    const std::optional<TMacAddress> mac = ResolveNeighbour(address).Mac;
    return mac ? FormatMAC(*mac, std::string_view(&separator, 1)) : std::string();
}
