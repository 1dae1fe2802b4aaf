#pragma once

// The texts that every window shows, by interface language, as a test reads them off the window:
// first those that depend on the language (the two labels, the button, the three column captions,
// the menu entry, the save dialog's title and filter), then those that do not (the window
// caption, the initial texts of the broadcast and filter boxes). UTF-8.

#include <array>

using TWindowTexts = std::array<const char*, 12>;

inline constexpr TWindowTexts kFrenchWindowTexts = {
    "Broadcast IP : ",
    "Filtre (Début) : ",
    "Détecter",
    "Adresse IP",
    "Adresse MAC (IP ARP)",
    "Description",
    "Exporter la liste en CSV",
    "Export texte de la liste",
    "Fichier CSV|*.CSV|Fichier texte |*.TXT|Tous les fichiers |*.*",
    ":: Ferlune :: V1.0",
    "255.255.255.255",
    "",
};

inline constexpr TWindowTexts kEnglishWindowTexts = {
    "IP Broadcast : ",
    "Filter (Start) : ",
    "Detect",
    "IP address",
    "MAC address (IP ARP)",
    "Description",
    "Export the list into CSV",
    "List text export",
    "CSV File|*.CSV|Text file |*.TXT|All |*.*",
    ":: Ferlune :: V1.0",
    "255.255.255.255",
    "",
};
