#pragma once

#include <QString>

#include "discovery/column_captions.h"

// The window's texts in one interface language. The window caption, the initial texts of the edit
// boxes and the error messages are not here: they are the same in every language.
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

// UTF-8 caption text as the window shows it.
inline QString Caption(const char* text) {
    return QString::fromUtf8(text);
}
