#pragma once

// The organisation a MAC address was assigned to, from the IEEE registries' CSV listings: MA-S
// (36-bit prefixes, oui36.csv), MA-M (28-bit, mam.csv) and MA-L (24-bit, oui.csv). A scan that
// never learns a MAC never pays for reading them, so they are read on the first lookup.

#include <cstdint>
#include <filesystem>
#include <string>
#include <unordered_map>

#include "discovery/data_files.h"
#include "discovery/neighbour_table.h"

class TVendorRegistry {
  public:
    explicit TVendorRegistry(std::filesystem::path folder = IeeeDataFolder());

    // The organisation name of the longest registered prefix of `mac`, with the spaces and tabs
    // around it removed, or the empty text when no listing holds one. The first call reads the
    // listings: a missing or unreadable one counts as empty, a line that is no entry is skipped,
    // and of two entries for one prefix the first counts.
    std::string Vendor(const TMacAddress& mac);

  private:
    void Load();
    void LoadListing(const std::filesystem::path& file, int digits);

    std::filesystem::path FFolder;
    bool FLoaded = false;
    // Keyed by the prefix's value and its length in hexadecimal digits, see PrefixKey.
    std::unordered_map<std::uint64_t, std::string> FNames;
};
