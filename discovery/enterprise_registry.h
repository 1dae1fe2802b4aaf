#pragma once

// The organisation an IANA private enterprise number was assigned to (the N of 1.3.6.1.4.1.N in
// a sysObjectID, and of an SNMPv3 engine ID): what names the maker of an agent whose MAC address
// is unknown, as behind a router.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "discovery/data_files.h"

class TEnterpriseRegistry {
  public:
    explicit TEnterpriseRegistry(std::filesystem::path listing = EnterpriseListing());

    // Reads the listing: lines "NUMBER<blanks>NAME", a tab and "#" before a comment; lines that
    // begin with "#" and lines that are no entry are skipped, and of two entries for one number
    // the first counts. A missing or unreadable listing names nothing.
    void Load();
    // The name of `number`, or the empty text; loads the listing if it is not yet.
    std::string Name(std::uint32_t number);

  private:
    std::filesystem::path FListing;
    bool FLoaded = false;
    std::unordered_map<std::uint32_t, std::string> FNames;
};

// The enterprise number of a sysObjectID under 1.3.6.1.4.1; none for any other.
std::optional<std::uint32_t> EnterpriseOfObjectId(std::string_view sysObjectId);
