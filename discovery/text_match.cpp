/*
 * Filter matching: PassesFilter trims the typed filter and hands it to PosNoCase, which folds
 * copies of both texts and searches the folded copies.
 */
#include "discovery/text_match.h"

std::u16string FoldAsciiLetters(std::u16string_view text) {
    std::u16string folded(text);
    for (char16_t& c : folded) {
        c = FoldAsciiLetter(c);
    }
    return folded;
}

int PosNoCase(std::u16string_view sought, std::u16string_view searched) {
    if (sought.empty() || searched.empty()) {
        return 0;
    }
    // Both texts are copied and folded on every call. 'ab' is found in 'xAB' at index 1, which is
    // returned as 2.
    const std::size_t index = FoldAsciiLetters(searched).find(FoldAsciiLetters(sought));
    return index == std::u16string::npos ? 0 : static_cast<int>(index + 1);
}

std::u16string_view TrimControls(std::u16string_view text) {
    std::size_t first = 0;
    std::size_t last = text.size();
    // Every code at or below U+0020 counts, so tabs, line breaks and NUL are trimmed along with
    // spaces.
    while (first < last && text[first] <= u' ') {
        ++first;
    }
    while (last > first && text[last - 1] <= u' ') {
        --last;
    }
    return text.substr(first, last - first);
}

bool PassesFilter(std::u16string_view filter, std::u16string_view description) {
    const std::u16string_view sought = TrimControls(filter);
    return sought.empty() || PosNoCase(sought, description) != 0;
}
