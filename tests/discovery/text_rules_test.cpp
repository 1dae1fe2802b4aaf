// The rules that the window and the scanner share: filter, language, text conversions.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdlib>
#include <string>

#include "discovery/code_page.h"
#include "discovery/text_match.h"
#include "discovery/ui_language.h"
#include "discovery/utf8.h"

namespace {

TEST(Filter, TrimmedFilterMatchesWithAsciiLettersFolded) {
    struct TCase {
        std::u16string Filter;
        std::u16string Description;
        bool Passes;
    };
    const TCase cases[] = {
        {u"", u"anything", true},
        {u" \t\r\n", u"anything", true},
        {u"cisco", u"Cisco IOS", true},
        {u"  IOS ", u"Cisco IOS", true},
        {u"é", u"CAFÉ", false},
        {u"é", u"café", true},
        {u"switch", u"Cisco IOS", false},
        {u"x", u"", false},
        {u"ios software", u"Cisco IOS Software", true},
    };
    for (const TCase& c : cases) {
        EXPECT_EQ(PassesFilter(c.Filter, c.Description), c.Passes)
            << Utf16ToUtf8(c.Filter) << " in " << Utf16ToUtf8(c.Description);
    }
}

TEST(PosNoCase, FindsFirstOccurrenceFoldingOnlyAsciiLetters) {
    struct TCase {
        std::u16string Sought;
        std::u16string Searched;
        int Position;
    };
    const TCase cases[] = {
        {u"cisco", u"Cisco IOS Software", 1},
        {u"ios", u"Cisco IOS Software", 7},  // anywhere, not only at the start
        {u"ios", u"Cisco IOS", 7},           // up to the end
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
    for (const TCase& c : cases) {
        EXPECT_EQ(PosNoCase(c.Sought, c.Searched), c.Position)
            << Utf16ToUtf8(c.Sought) << " in " << Utf16ToUtf8(c.Searched);
    }
}

TEST(Language, AbbreviationOfALocaleName) {
    struct TCase {
        const char* Name;
        const char* Abbreviation;
    };
    const TCase cases[] = {
        {"fr_FR.UTF-8", "FRA"}, {"fr_BE", "FRB"}, {"fr_CA.UTF-8@euro", "FRC"},
        {"fr_CH", "FRS"},       {"fr", "FR"},     {"en_US.UTF-8", "ENU"},
        {"en_GB", "ENG"},       {"de_DE", "DEU"}, {"pt_BR", "PTB"},
        {"fr_XY", "FRX"},       {"C", "ENU"},     {"C.UTF-8", "ENU"},
        {"POSIX", "ENU"},       {"", "ENU"},      {"fil_PH", "FIP"},
    };
    for (const TCase& c : cases) {
        EXPECT_EQ(LocaleAbbreviation(c.Name), c.Abbreviation) << c.Name;
    }
    EXPECT_TRUE(IsFrenchLocale("FRC"));
    EXPECT_FALSE(IsFrenchLocale("ENU"));
    EXPECT_FALSE(IsFrenchLocale("frA"));
}

#ifdef _WIN32
// Windows names the user's language itself. Wine takes the user's locale from the environment;
// ctest runs this test under several, each with the abbreviation Windows gives it in
// FERLUNE_EXPECTED_ABBREVIATION.
TEST(Language, TheSystemsAbbreviationOfTheUsersLocale) {
    const std::string abbreviation = UserLocaleAbbreviation();
    if (const char* expected = std::getenv("FERLUNE_EXPECTED_ABBREVIATION")) {
        EXPECT_EQ(abbreviation, expected);
    }
    ASSERT_EQ(abbreviation.size(), 3u) << abbreviation;
    for (const char letter : abbreviation) {
        EXPECT_TRUE(letter >= 'A' && letter <= 'Z') << abbreviation;
    }
}
#else
// Linux has no ANSI code page: Windows-1252 stands in, with "?" for what it lacks.
TEST(CodePage, Windows1252StandsInBothWays) {
    EXPECT_EQ(CodePageToText("A\x80\x81\xE9"), u"A\u20AC\u0081\u00E9");
    EXPECT_EQ(TextToCodePage(u"A\u20AC\u00E9\u2713\U0001D11E"), "A\x80\xE9??");
    EXPECT_EQ(CodePageByteOrderMark(), "");
}

TEST(CodePage, OctetsBecomeWindows1252Characters) {
    struct TCase {
        unsigned char Octet;
        char16_t Character;
    };
    const TCase cases[] = {
        {0x00, 0x0000},                                                  // NUL stays a character
        {0x41, u'A'},   {0x7F, 0x007F}, {0x80, u'€'},   {0x81, 0x0081},  // undefined: itself
        {0x8A, u'Š'},   {0x8D, 0x008D}, {0x8F, 0x008F}, {0x90, 0x0090}, {0x92, u'’'},
        {0x9D, 0x009D}, {0x9F, u'Ÿ'},   {0xA0, 0x00A0}, {0xE9, u'é'},   {0xFF, u'ÿ'},
    };
    for (const TCase& c : cases) {
        EXPECT_EQ(CodePageToText(std::string(1, static_cast<char>(c.Octet))),
                  std::u16string(1, c.Character))
            << int{c.Octet};
    }
}

// Linux takes the user's locale from the environment.
TEST(Language, EnvironmentChoosesLcAllThenLcMessagesThenLang) {
    const auto set = [](const char* all, const char* messages, const char* lang) {
        for (const auto& [name, value] :
             {std::pair{"LC_ALL", all}, {"LC_MESSAGES", messages}, {"LANG", lang}}) {
            value != nullptr ? ::setenv(name, value, 1) : ::unsetenv(name);
        }
        return EnvironmentLocaleName();
    };
    EXPECT_EQ(set("fr_CA.UTF-8", "de_DE", "en_US"), "fr_CA.UTF-8");
    EXPECT_EQ(set("", "de_DE", "en_US"), "de_DE");
    EXPECT_EQ(set(nullptr, nullptr, "fr_BE.UTF-8"), "fr_BE.UTF-8");
    EXPECT_EQ(UserLocaleAbbreviation(), "FRB");
    EXPECT_EQ(set(nullptr, nullptr, nullptr), "C");
    EXPECT_EQ(UserLocaleAbbreviation(), "ENU");
}
#endif

TEST(Utf8, RoundTripsAndReplacesWhatIsMalformed) {
    const std::u16string text = u"Café € 𝄞 ÿ";
    EXPECT_EQ(Utf8ToUtf16(Utf16ToUtf8(text)), text);
    EXPECT_EQ(Utf16ToUtf8(text), "Caf\xC3\xA9 \xE2\x82\xAC \xF0\x9D\x84\x9E \xC3\xBF");
    struct TCase {
        std::string Utf8;
        std::u16string Text;
    };
    const TCase cases[] = {
        {"\xE9t\xE9", u"\uFFFDt\uFFFD"},  // Latin-1 octets
        {"\xC0\xAF", u"\uFFFD"},          // overlong
        {"\xED\xA0\x80", u"\uFFFD"},      // encoded surrogate
        {"\xF4\x90\x80\x80", u"\uFFFD"},  // beyond U+10FFFF
        {"a\xE2\x82", u"a\uFFFD"},        // cut by the end
        {"\xE2\x82"
         "A",
         u"\uFFFDA"},  // cut by a character
    };
    for (const TCase& c : cases) {
        EXPECT_EQ(Utf8ToUtf16(c.Utf8), c.Text);
    }
    EXPECT_EQ(Utf16ToUtf8(u"\xD800x"), "\xEF\xBF\xBDx");  // unpaired surrogate
}

}  // namespace
