#include "app/code_page.h"

#include <gtest/gtest.h>

#include <string>

namespace {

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
    EXPECT_EQ(OctetsToText(QByteArray::fromStdString(octets)), text);
}

struct TDecodeCase {
    unsigned char octet;
    char16_t character;
};

TEST(CodePage, OctetsBecomeWindows1252Characters) {
    const TDecodeCase cases[] = {
        {0x00, 0x0000},                                                  // NUL stays a character
        {0x41, u'A'},   {0x7F, 0x007F}, {0x80, u'€'},   {0x81, 0x0081},  // undefined: itself
        {0x8A, u'Š'},   {0x8D, 0x008D}, {0x8F, 0x008F}, {0x90, 0x0090}, {0x92, u'’'},
        {0x9D, 0x009D}, {0x9F, u'Ÿ'},   {0xA0, 0x00A0}, {0xE9, u'é'},   {0xFF, u'ÿ'},
    };
    for (const TDecodeCase& c : cases) {
        const std::string octet(1, static_cast<char>(c.octet));
        EXPECT_EQ(OctetsToText(octet), QString(QChar(c.character))) << int{c.octet};
    }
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
    const QByteArray octets("a\0b", 3);
    EXPECT_EQ(OctetsToText(octets).size(), 3);
    EXPECT_EQ(TextToOctets(OctetsToText(octets)), octets);
}

}  // namespace
