#include "discovery/vendor_registry.h"

#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "discovery/csv_records.h"
#include "discovery/listing_text.h"

namespace {

// One listing and the length of its assignments in hexadecimal digits (four bits each), longest
// prefix first: the order of the lookup.
struct TListing {
    const char* FileName;
    int Digits;
};
constexpr TListing kListings[] = {{"oui36.csv", 9}, {"mam.csv", 7}, {"oui.csv", 6}};

constexpr int kMacDigits = 12;
constexpr std::size_t kAssignmentField = 1;
constexpr std::size_t kNameField = 2;

// The digit count keeps a 28-bit prefix apart from a 24-bit one of the same value.
std::uint64_t PrefixKey(std::uint64_t prefix, int digits) {
    return (prefix << 4) | static_cast<std::uint64_t>(digits);
}

std::optional<std::uint64_t> HexValue(std::string_view digits) {
    std::uint64_t value = 0;
    for (const char c : digits) {
        int digit = 0;
        if (c >= '0' && c <= '9') {
            digit = c - '0';
        } else if (c >= 'A' && c <= 'F') {
            digit = c - 'A' + 10;
        } else if (c >= 'a' && c <= 'f') {
            digit = c - 'a' + 10;
        } else {
            return std::nullopt;
        }
        value = (value << 4) | static_cast<std::uint64_t>(digit);
    }
    return value;
}

}  // namespace

TVendorRegistry::TVendorRegistry(std::filesystem::path folder) : FFolder(std::move(folder)) {}

std::string TVendorRegistry::Vendor(const TMacAddress& mac) {
    Load();
    std::uint64_t address = 0;
    for (const std::uint8_t octet : mac) {
        address = (address << 8) | octet;
    }
    for (const TListing& listing : kListings) {
        const std::uint64_t prefix = address >> (4 * (kMacDigits - listing.Digits));
        const auto found = FNames.find(PrefixKey(prefix, listing.Digits));
        if (found != FNames.end()) {
            return found->second;
        }
    }
    return {};
}

void TVendorRegistry::Load() {
    if (FLoaded) {
        return;
    }
    FLoaded = true;
    for (const TListing& listing : kListings) {
        LoadListing(FFolder / listing.FileName, listing.Digits);
    }
}

// Lines: registry, assignment, organisation name, organisation address. The header line has no
// hexadecimal assignment, so it is skipped like any other line that is no entry.
void TVendorRegistry::LoadListing(const std::filesystem::path& file, int digits) {
    const std::string text = FileText(file);
    TCsvRecords records(text);
    std::vector<std::string> fields;
    while (records.Next(fields)) {
        if (fields.size() <= kNameField ||
            fields[kAssignmentField].size() != static_cast<std::size_t>(digits)) {
            continue;
        }
        const std::optional<std::uint64_t> prefix = HexValue(fields[kAssignmentField]);
        const std::string_view name = WithoutBlanks(fields[kNameField]);
        if (prefix && !name.empty()) {
            FNames.emplace(PrefixKey(*prefix, digits), name);
        }
    }
}
