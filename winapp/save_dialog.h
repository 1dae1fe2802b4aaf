#pragma once

#include <windows.h>

#include <string>

// The system's save-file dialog as the export sets it at each use. It asks no confirmation
// before an existing file is chosen.
struct TSaveDialog {
    std::wstring DefaultExt;  // without the dot
    std::wstring Title;
    // Pairs of display text and pattern, separated by vertical bars; the first pair is selected.
    std::wstring Filter;
    // The proposed name; once a file is chosen, its full name.
    std::wstring FileName;

    // Shows the dialog, modal to `owner`; true when a file was chosen.
    bool Execute(HWND owner);
};
