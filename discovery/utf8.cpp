/*
 * Converts between UTF-8 and UTF-16 by way of code points. NextCodePoint decodes one UTF-8
 * sequence and AppendUtf8 encodes one, while the public functions split or join surrogate pairs.
 * Bad input never stops a conversion: each bad piece becomes U+FFFD.
 */
#include "discovery/utf8.h"

#include <cstdint>

namespace {

constexpr char32_t kReplacement = 0xFFFD;
constexpr char32_t kLastCodePoint = 0x10FFFF;
constexpr char32_t kFirstSupplementary = 0x10000;

bool IsSurrogate(char32_t c) {
    return c >= 0xD800 && c <= 0xDFFF;
}

// The code point at `i`, moving `i` past it; kReplacement for a malformed sequence, which ends
// at the first octet that cannot continue it.
char32_t NextCodePoint(std::string_view text, std::size_t& i) {
    // The caller keeps i inside text. i moves past the lead octet even when the lead is rejected,
    // so each stray octet yields exactly one U+FFFD.
    const auto lead = static_cast<std::uint8_t>(text[i++]);
    if (lead < 0x80) {
        return lead;
    }
    int extra = 0;
    char32_t value = 0;
    char32_t least = 0;
    if ((lead & 0xE0) == 0xC0) {
        extra = 1, value = lead & 0x1Fu, least = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        extra = 2, value = lead & 0x0Fu, least = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        extra = 3, value = lead & 0x07u, least = kFirstSupplementary;
    } else {
        // This is reached for a lone continuation octet (0x80 to 0xBF) or for a lead of 0xF8 or
        // above.
        return kReplacement;
    }
    for (int k = 0; k < extra; ++k) {
        // A bad continuation octet is not consumed, so it starts the next sequence: 'E2 41' gives
        // U+FFFD and then 'A'.
        if (i >= text.size() || (static_cast<std::uint8_t>(text[i]) & 0xC0) != 0x80) {
            return kReplacement;
        }
        value = (value << 6) | (static_cast<std::uint8_t>(text[i++]) & 0x3Fu);
    }
    // Overlong forms fall below least. For example, C0 80 decodes to 0, which is under 0x80, and
    // is rejected.
    if (value < least || value > kLastCodePoint || IsSurrogate(value)) {
        return kReplacement;
    }
    return value;
}

void AppendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < kFirstSupplementary) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        // Callers pass at most U+10FFFF, so this lead octet is at most F4.
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

}  // namespace

std::u16string Utf8ToUtf16(std::string_view text) {
    std::u16string out;
    // Each octet yields at most one 16-bit unit, so this reserve is never too small.
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        const char32_t c = NextCodePoint(text, i);
        if (c < kFirstSupplementary) {
            out += static_cast<char16_t>(c);
        } else {
            // For example, U+1F600 minus 0x10000 is 0xF600, which gives 0xD83D and 0xDE00.
            out += static_cast<char16_t>(0xD800 + ((c - kFirstSupplementary) >> 10));
            out += static_cast<char16_t>(0xDC00 + ((c - kFirstSupplementary) & 0x3FF));
        }
    }
    return out;
}

std::string Utf16ToUtf8(std::u16string_view text) {
    std::string out;
    // This reserve is only a first guess, since a non-ASCII character takes two to four octets.
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        char32_t c = text[i];
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
            text[i + 1] <= 0xDFFF) {
            // This is the inverse of the split in Utf8ToUtf16; the low half is consumed by ++i.
            c = kFirstSupplementary + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00);
            ++i;
        } else if (IsSurrogate(c)) {
            c = kReplacement;
        }
        AppendUtf8(out, c);
    }
    return out;
}
