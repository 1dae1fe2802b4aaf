#include "app/code_page.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "discovery/code_page.h"

namespace {

// Octets read as the window reads agents' descriptions.
QString OctetsToText(std::string_view octets) {
    return QString::fromStdU16String(CodePageToText(octets));
}

std::string AllOctets() {
    std::string octets;
    for (int value = 0; value <= 0xFF; ++value) {
        octets.push_back(static_cast<char>(value));
    }
    return octets;
}

TEST(CodePage, EveryOctetSurvivesTheRoundTrip) {
    const std::string octets = AllOctets();
    const QString text = OctetsToText(octets);
    ASSERT_EQ(text.size(), 256);
    EXPECT_EQ(TextToOctets(text), QByteArray::fromStdString(octets));
}

struct TEncodeCase {
    const char16_t* text;
    const char* octets;
};

TEST(CodePage, CharactersBecomeOctetsWithBestFit) {
    const TEncodeCase cases[] = {
        {u"", ""},
        {u"SNMP v1", "SNMP v1"},
        {u"é", "\xE9"},
        {u"€", "\x80"},
        {u"\u0081\u009D", "\x81\x9D"},  // undefined octets come back
        {u"\u0080", "?"},               // a C1 control that Windows-1252 does not hold
        {u"ā", "a"},                    // a, combining macron
        {u"Ｓｗｉｔｃｈ", "Switch"},    // full-width forms
        {u"Ω", "?"},                    // no decomposition, not in the code page
        {u"中文", "??"},
        {u"ﬁ", "?"},           // decomposes into two letters
        {u"⅓", "?"},           // decomposes into digits around a fraction slash
        {u"\U0001D400", "A"},  // one surrogate pair, one octet
        {u"\U0001F600", "?"},
        {u"\xD800x", "?x"},  // lone surrogate
    };
    for (const TEncodeCase& c : cases) {
        const QString text = QString::fromUtf16(c.text);
        EXPECT_EQ(TextToOctets(text), QByteArray(c.octets)) << text.toStdString();
    }
}

TEST(CodePage, EmbeddedNulIsKept) {
    const std::string octets("a\0b", 3);
    EXPECT_EQ(OctetsToText(octets).size(), 3);
    EXPECT_EQ(TextToOctets(OctetsToText(octets)), QByteArray::fromStdString(octets));
}

}  // namespace
