/*
 * Three-way comparison of two texts, unit by unit after FoldAsciiLetter; the first differing unit
 * decides.
 */
#include "app/row_compare.h"

#include <algorithm>

#include "snmp/ascii_case.h"

int CompareFolded(const QString& first, const QString& second) {
    const qsizetype common = std::min(first.size(), second.size());
    for (qsizetype i = 0; i < common; ++i) {
        const char16_t a = FoldAsciiLetter(first[i].unicode());
        const char16_t b = FoldAsciiLetter(second[i].unicode());
        if (a != b) {
            return int{a} - int{b};
        }
    }
    // On an equal prefix the shorter text sorts first: "ab" against "abc" gives -1.
    return static_cast<int>(first.size() - second.size());
}
