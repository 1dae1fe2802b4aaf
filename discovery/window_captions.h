#pragma once

#include "discovery/column_captions.h"

// A window's texts in one interface language, UTF-8. The window caption, the initial texts of the
// edit boxes and the error messages are not here: they are the same in every language.
struct TWindowCaptions {
    const char* BroadcastLabel;
    const char* FilterLabel;
    const char* DetectButton;
    TColumnCaptions Columns;
    const char* ExportEntry;
    const char* ExportDialogTitle;
    // Pairs of display text and pattern, separated by vertical bars.
    const char* ExportDialogFilter;
};

// The stored captions, shown until the language is chosen.
extern const TWindowCaptions kFrenchCaptions;
extern const TWindowCaptions kEnglishCaptions;

// What every window shows in both languages.
inline constexpr char kWindowCaption[] = ":: Ferlune :: V1.0";
inline constexpr char kInitialBroadcast[] = "255.255.255.255";
// The export's save dialog: the default extension and the proposed file name.
inline constexpr char kExportExtension[] = "csv";
inline constexpr char kExportProposedName[] = "SNMP";
