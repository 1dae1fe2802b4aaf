#pragma once

#include <string_view>

// The text comparison behind the result list's sort. Only a to z fold to A to Z; at the first
// position where the folded characters differ the result is the first one's code minus the
// second one's (unsigned 16-bit values), else the first text's length minus the second's. So
// digits sort before letters, "[\]^_`" after them, other non-ASCII characters after all ASCII,
// and addresses sort as text, not as numbers.
int CompareFolded(std::u16string_view first, std::u16string_view second);
