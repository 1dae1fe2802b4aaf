#include "app/code_page.h"

#include <array>
#include <cstdint>
#include <optional>

namespace {

constexpr char kDefaultCharacter = '?';
constexpr std::uint8_t kFirstTableOctet = 0x80;
constexpr std::uint8_t kFirstLatin1Octet = 0xA0;

// Characters of the octets 0x80-0x9F; the undefined ones keep their own value.
constexpr std::array<char16_t, 32> kHighControlRange = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,  // 0x80-0x87
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,  // 0x88-0x8F
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  // 0x90-0x97
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,  // 0x98-0x9F
};

char16_t CharacterOf(std::uint8_t octet) {
    if (octet >= kFirstTableOctet && octet < kFirstLatin1Octet) {
        return kHighControlRange[octet - kFirstTableOctet];
    }
    return octet;
}

std::optional<char> OctetOf(char32_t character) {
    if (character < kFirstTableOctet || (character >= kFirstLatin1Octet && character <= 0xFF)) {
        return static_cast<char>(character);
    }
    for (std::size_t i = 0; i < kHighControlRange.size(); ++i) {
        if (kHighControlRange[i] == character) {
            return static_cast<char>(kFirstTableOctet + i);
        }
    }
    return std::nullopt;
}

// A character that decomposes to itself or to a base outside the code page gets the default.
char BestFit(char32_t character) {
    const QString decomposed =
        QString::fromUcs4(&character, 1).normalized(QString::NormalizationForm_KD);
    for (qsizetype i = 1; i < decomposed.size(); ++i) {
        if (decomposed[i].category() != QChar::Mark_NonSpacing) {
            return kDefaultCharacter;
        }
    }
    return OctetOf(decomposed.front().unicode()).value_or(kDefaultCharacter);
}

template <typename Octets>
QString Decode(const Octets& octets) {
    QString text;
    text.reserve(static_cast<qsizetype>(octets.size()));
    for (const char octet : octets) {
        text.append(QChar(CharacterOf(static_cast<std::uint8_t>(octet))));
    }
    return text;
}

}  // namespace

QString OctetsToText(const std::string& octets) {
    return Decode(octets);
}

QString OctetsToText(const QByteArray& octets) {
    return Decode(octets);
}

QByteArray TextToOctets(const QString& text) {
    QByteArray octets;
    octets.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        char32_t character = text[i].unicode();
        if (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            character = QChar::surrogateToUcs4(text[i], text[i + 1]);
            ++i;
        } else if (text[i].isSurrogate()) {
            octets.append(kDefaultCharacter);
            continue;
        }
        const std::optional<char> octet = OctetOf(character);
        octets.append(octet ? *octet : BestFit(character));
    }
    return octets;
}
