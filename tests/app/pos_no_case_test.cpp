#include "app/pos_no_case.h"

#include <gtest/gtest.h>

namespace {

struct TPosCase {
    const char16_t* sought;
    const char16_t* searched;
    int expected;
};

TEST(PosNoCase, FindsFirstOccurrenceFoldingOnlyAsciiLetters) {
    const TPosCase cases[] = {
        {u"cisco", u"Cisco IOS Software", 1},
        {u"ios", u"Cisco IOS Software", 7},  // anywhere, not only at the start
        {u"S S", u"Cisco IOS Software", 9},  // inner spaces take part
        {u"o", u"Cisco IOS Software", 5},    // the first occurrence
        {u"é", u"É", 0},                     // only a to z fold
        {u"É", u"xÉ", 2},
        {u"{", u"[", 0},  // "{" is no letter: not folded onto "["
        {u"linux", u"Cisco IOS Software", 0},
        {u"", u"Cisco", 0},
        {u"cisco", u"", 0},
        {u"", u"", 0},
        {u"Cisco IOS Software!", u"Cisco IOS Software", 0},
    };
    for (const TPosCase& c : cases) {
        const QString sought = QString::fromUtf16(c.sought);
        const QString searched = QString::fromUtf16(c.searched);
        EXPECT_EQ(PosNoCase(sought, searched), c.expected)
            << sought.toStdString() << " in " << searched.toStdString();
    }
}

}  // namespace
