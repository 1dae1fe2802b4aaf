// Windows converts descriptions and export lines with the system's ANSI code page. Wine takes it
// from the locale of the environment; ctest runs these tests under a Western and a Cyrillic one,
// and each code page has its expectations.
#include <gtest/gtest.h>
#include <windows.h>

#include "discovery/code_page.h"

namespace {

TEST(SystemCodePage, OctetsBecomeTheCodePagesCharacters) {
    switch (::GetACP()) {
        case 1252:
            // 0x81 is undefined there: the control character of the same value.
            EXPECT_EQ(CodePageToText("A\x80\x81\xE9\xFF"), u"A\u20AC\u0081\u00E9\u00FF");
            break;
        case 1251:
            EXPECT_EQ(CodePageToText("A\x80\xC0\xFF"), u"A\u0402\u0410\u044F");
            break;
        default:
            GTEST_SKIP() << "no expectation for code page " << ::GetACP();
    }
    EXPECT_EQ(CodePageToText(std::string_view("a\0b", 3)), std::u16string(u"a\0b", 3));
    EXPECT_EQ(CodePageToText(""), u"");
}

TEST(SystemCodePage, CharactersTakeTheirBestFitThenTheDefaultCharacter) {
    switch (::GetACP()) {
        case 1252:
            // A with macron has a best fit, the check mark none.
            EXPECT_EQ(TextToCodePage(u"\u20AC\u00E9\u0100\u2713"),
                      "\x80\xE9"
                      "A?");
            break;
        case 1251:
            EXPECT_EQ(TextToCodePage(u"\u0410\u2713"), "\xC0?");
            break;
        default:
            GTEST_SKIP() << "no expectation for code page " << ::GetACP();
    }
    EXPECT_EQ(TextToCodePage(u"IP address"), "IP address");
    EXPECT_EQ(CodePageByteOrderMark(), "");
}

}  // namespace
