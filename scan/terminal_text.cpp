/*
 * Turns UTF-8 into UTF-16, replaces each C0, DEL or C1 control unit with a space, and turns the
 * units back into UTF-8.
 */
#include "scan/terminal_text.h"

#include <algorithm>

#include "discovery/utf8.h"

namespace {

constexpr char16_t kFirstPrintable = u'\x20';
constexpr char16_t kDelete = u'\x7F';
constexpr char16_t kLastC1Control = u'\x9F';

// U+0000 to U+001F and U+007F to U+009F; U+00A0 and above are kept.
bool IsControl(char16_t unit) {
    return unit < kFirstPrintable || (unit >= kDelete && unit <= kLastC1Control);
}

}  // namespace

std::string TerminalText(std::string_view text) {
    std::u16string units = Utf8ToUtf16(text);
    std::replace_if(units.begin(), units.end(), IsControl, u' ');
    return Utf16ToUtf8(units);
}
