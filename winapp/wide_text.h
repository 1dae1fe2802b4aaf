#pragma once

#include <string>
#include <string_view>

// The window's text between the core's UTF-16 and UTF-8 and the wide text of the Windows calls,
// which is UTF-16 too: only the character type differs.

inline std::wstring Wide(std::u16string_view text) {
    return {text.begin(), text.end()};
}

inline std::u16string Utf16(std::wstring_view text) {
    return {text.begin(), text.end()};
}

// A caption of the core, UTF-8.
std::wstring WideCaption(const char* text);
