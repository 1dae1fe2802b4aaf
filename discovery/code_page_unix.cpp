/*
 * Converts between code-page octets and UTF-16 without any system code page, one octet per unit in
 * each direction.
 */
#include "discovery/code_page.h"

namespace {

constexpr char kMissingCharacter = '?';

bool IsHighSurrogate(char16_t unit) {
    return unit >= 0xD800 && unit <= 0xDBFF;
}

bool IsLowSurrogate(char16_t unit) {
    return unit >= 0xDC00 && unit <= 0xDFFF;
}

}  // namespace

std::u16string CodePageToText(std::string_view octets) {
    std::u16string text;
    text.reserve(octets.size());
    for (const char octet : octets) {
        text.push_back(CodePageCharacter(static_cast<std::uint8_t>(octet)));
    }
    return text;
}

std::string TextToCodePage(std::u16string_view text) {
    std::string octets;
    octets.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        // A surrogate pair is one character, outside the code page.
        if (IsHighSurrogate(text[i]) && i + 1 < text.size() && IsLowSurrogate(text[i + 1])) {
            // Stepping onto the low half makes the pair yield a single "?", not two.
            ++i;
        }
        // A lone surrogate or any character outside the table also becomes "?", so the output is
        // never longer than the input.
        octets += CodePageOctet(text[i]).value_or(kMissingCharacter);
    }
    return octets;
}

std::string CodePageByteOrderMark() {
    // Without a system code page the text is never UTF-8, so no mark is written.
    return {};
}
