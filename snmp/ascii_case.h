#pragma once

// The one case folding of the system: a to z become A to Z, nothing else changes (accented
// letters are deliberately left alone). The filter, the list's sort, the language rule and the
// names compared without case all fold this way.

#include <algorithm>
#include <string_view>

template <typename Char>
constexpr Char FoldAsciiLetter(Char c) {
    return (c >= Char('a') && c <= Char('z')) ? static_cast<Char>(c - (Char('a') - Char('A'))) : c;
}

// Whether two texts are the same once folded.
template <typename Char>
constexpr bool SameFoldedText(std::basic_string_view<Char> a, std::basic_string_view<Char> b) {
    return std::ranges::equal(
        a, b, [](Char x, Char y) { return FoldAsciiLetter(x) == FoldAsciiLetter(y); });
}
