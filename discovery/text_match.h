#pragma once

#include <string>
#include <string_view>

#include "snmp/ascii_case.h"

// The filter's rules, shared by the window and the scanner.

// FoldAsciiLetter over a whole text.
std::u16string FoldAsciiLetters(std::u16string_view text);

// The 1-based position of the first occurrence of `sought` in `searched` with only a to z folded
// to A to Z ("é" does not match "É"); 0 when it does not occur or when either text is empty.
int PosNoCase(std::u16string_view sought, std::u16string_view searched);

// The text without its leading and trailing characters of code U+0020 or below.
std::u16string_view TrimControls(std::u16string_view text);

// Whether a description passes the filter typed by the user: an empty filter (once trimmed)
// passes everything, any other must occur in the description.
bool PassesFilter(std::u16string_view filter, std::u16string_view description);
