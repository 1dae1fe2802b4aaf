/*
 * Checks CompareFolded on pairs of UTF-16 texts, each pair in both orders. Only ASCII a to z is
 * folded to upper case. The result is the difference of the first unequal 16-bit codes, or the
 * length difference when one text is a prefix of the other.
 */
#include "discovery/row_compare.h"

#include <gtest/gtest.h>

#include <string_view>

#include "discovery/utf8.h"

namespace {

struct TCompareCase {
    const char16_t* first;
    const char16_t* second;
    int expected;
};

TEST(RowCompare, FoldsOnlyAsciiLettersAndComparesCodes) {
    // Example: "abc" against "ABCDE" is equal for three codes after folding, so the result is 3 -
    // 5 = -2. "z" against "[" gives 'Z' - '[', so z sorts before [.
    const TCompareCase cases[] = {
        {u"10.0.0.10", u"10.0.0.9", '1' - '9'},  // addresses sort as text
        {u"192.168.1.100", u"192.168.1.20", '1' - '2'},
        {u"abc", u"ABC", 0},
        {u"Z1", u"_1", 'Z' - '_'},  // _ sorts after every letter
        {u"z", u"[", 'Z' - '['},
        {u"9", u"A", '9' - 'A'},          // digits before letters
        {u"é", u"z", 0xE9 - 'Z'},         // non-ASCII after ASCII
        {u"é", u"É", 0xE9 - 0xC9},        // not folded
        {u"\uFFFF", u"a", 0xFFFF - 'A'},  // unsigned 16-bit codes
        {u"", u"a", -1},
        {u"", u"", 0},
        {u"abc", u"ABCDE", -2},  // prefix sorts first
        {u"00-1A-2B", u"", 8},
    };
    for (const TCompareCase& c : cases) {
        const std::u16string_view first = c.first;
        const std::u16string_view second = c.second;
        EXPECT_EQ(CompareFolded(first, second), c.expected)
            << Utf16ToUtf8(first) << " vs " << Utf16ToUtf8(second);
        // Swapping the arguments must negate the result exactly, not just flip its sign.
        EXPECT_EQ(CompareFolded(second, first), -c.expected)
            << Utf16ToUtf8(second) << " vs " << Utf16ToUtf8(first);
    }
}

}  // namespace
