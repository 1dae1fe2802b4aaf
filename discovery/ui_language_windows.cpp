#include <windows.h>

#include "discovery/ui_language.h"

namespace {

// The abbreviation is three letters and a terminator; a longer answer fails the call.
constexpr int kAbbreviationRoom = 16;

}  // namespace

std::string UserLocaleAbbreviation() {
    wchar_t name[kAbbreviationRoom] = {};
    const int length =
        ::GetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_SABBREVLANGNAME, name, kAbbreviationRoom);
    // Letters A to Z alone: no conversion of the text needed.
    std::string abbreviation;
    for (int i = 0; i + 1 < length; ++i) {
        abbreviation += static_cast<char>(name[i]);
    }
    return abbreviation;
}
