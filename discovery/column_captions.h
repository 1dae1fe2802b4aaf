#pragma once

#include <array>

// The result list's column captions in each interface language (UTF-8): address, MAC address,
// description. They head the export too.
using TColumnCaptions = std::array<const char*, 3>;

inline constexpr TColumnCaptions kFrenchColumnCaptions = {"Adresse IP", "Adresse MAC (IP ARP)",
                                                          "Description"};
inline constexpr TColumnCaptions kEnglishColumnCaptions = {"IP address", "MAC address (IP ARP)",
                                                           "Description"};
