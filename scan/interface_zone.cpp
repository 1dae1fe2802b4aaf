/*
 * Parses zones written as interface numbers, and writes an address with its zone, whose name comes
 * from the platform's ZoneName.
 */
#include "scan/interface_zone.h"

#include <charconv>

std::optional<std::uint32_t> ZoneNumber(const std::string& zone) {
    // A leading '1'-'9' rules out "0", "01", a sign and an empty zone.
    if (zone.empty() || zone.front() < '1' || zone.front() > '9') {
        return std::nullopt;
    }
    std::uint32_t number = 0;
    const char* end = zone.data() + zone.size();
    const auto [stop, error] = std::from_chars(zone.data(), end, number);
    // Trailing text such as "3a", or a value beyond 32 bits, gives no number.
    if (error != std::errc() || stop != end) {
        return std::nullopt;
    }
    return number;
}

std::string ZonedText(const THostAddress& address) {
    // A scope of 0 means no zone is written.
    if (address.ScopeId() == 0) {
        return address.Text();
    }
    return address.Text() + "%" + ZoneName(address.ScopeId());
}
