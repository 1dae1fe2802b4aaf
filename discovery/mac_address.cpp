#include "discovery/mac_address.h"

// inet_addr
#ifdef _WIN32
#include <winsock2.h>
#else
#include <arpa/inet.h>
#endif

#include <optional>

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
    // The all-ones answer of a text that does not parse is looked up like any address: it is
    // the limited broadcast, which has no MAC address.
    const std::uint32_t address = inet_addr(ip.c_str());
    const std::optional<TMacAddress> mac = ResolveNeighbour(address);
    return mac ? FormatMAC(*mac, std::string_view(&separator, 1)) : std::string();
}
