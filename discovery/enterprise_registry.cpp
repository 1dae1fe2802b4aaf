/*
 * Reads the enterprise listing lazily into a map from number to name on first lookup, and maps a
 * sysObjectID to its enterprise number.
 */
#include "discovery/enterprise_registry.h"

#include <charconv>
#include <utility>

#include "discovery/listing_text.h"
#include "snmp/oid_order.h"

namespace {

constexpr char kEnterprisesOid[] = "1.3.6.1.4.1";
constexpr std::string_view kComment = "\t#";

}  // namespace

TEnterpriseRegistry::TEnterpriseRegistry(std::filesystem::path listing)
    : FListing(std::move(listing)) {}

void TEnterpriseRegistry::Load() {
    if (FLoaded) {
        return;
    }
    // Set before reading, so a missing or unreadable listing is not retried on later lookups.
    FLoaded = true;
    const std::string text = FileText(FListing);
    std::string_view rest = text;
    while (!rest.empty()) {
        const std::size_t end = rest.find('\n');
        std::string_view line = rest.substr(0, end);
        // A last line without LF is still read; npos leaves the rest empty and ends the loop.
        rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
        if (!line.empty() && line.back() == '\r') {
            line.remove_suffix(1);
        }
        // Cutting at tab-# drops a trailing comment; a line that begins with "#" then fails the
        // number parse below.
        line = line.substr(0, line.find(kComment));
        std::uint32_t number = 0;
        const char* const lineEnd = line.data() + line.size();
        const auto [after, error] = std::from_chars(line.data(), lineEnd, number);
        // The number must be followed by a blank: "9\tName" keeps 9, while "9x" or a bare "9" is
        // skipped.
        if (error != std::errc() || after == lineEnd || (*after != ' ' && *after != '\t')) {
            continue;
        }
        const std::string_view name =
            WithoutBlanks(std::string_view(after, static_cast<std::size_t>(lineEnd - after)));
        if (!name.empty()) {
            // emplace leaves an existing key untouched, so the first entry for a number wins.
            FNames.emplace(number, name);
        }
    }
}

std::string TEnterpriseRegistry::Name(std::uint32_t number) {
    Load();
    const auto found = FNames.find(number);
    return found == FNames.end() ? std::string() : found->second;
}

std::optional<std::uint32_t> EnterpriseOfObjectId(std::string_view sysObjectId) {
    const auto index = OidIndexUnder(sysObjectId, kEnterprisesOid);
    if (!index) {
        return std::nullopt;
    }
    // The first arc under the enterprises prefix is the enterprise number: 9 for
    // 1.3.6.1.4.1.9.1.1.
    return index->front();
}
