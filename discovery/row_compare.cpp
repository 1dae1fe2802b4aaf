/*
 * Ordinal comparison of two 16-bit texts with only ASCII letters folded, used by the result list's
 * sort.
 */
#include "discovery/row_compare.h"

#include <algorithm>

#include "snmp/ascii_case.h"

int CompareFolded(std::u16string_view first, std::u16string_view second) {
    const std::size_t common = std::min(first.size(), second.size());
    for (std::size_t i = 0; i < common; ++i) {
        const char16_t a = FoldAsciiLetter(first[i]);
        const char16_t b = FoldAsciiLetter(second[i]);
        if (a != b) {
            // For example, 'a' against 'B' folds to 65 against 66 and gives -1. 'AB' against 'ABC'
            // falls through to the length difference, also -1.
            return int{a} - int{b};
        }
    }
    return static_cast<int>(first.size()) - static_cast<int>(second.size());
}
