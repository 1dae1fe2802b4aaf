#pragma once

#include <string>
#include <string_view>

// Conversions between UTF-8 and 16-bit text. A malformed sequence (cut, overlong, a surrogate or
// beyond U+10FFFF) and an unpaired surrogate become one U+FFFD each.
std::u16string Utf8ToUtf16(std::string_view text);
std::string Utf16ToUtf8(std::u16string_view text);
