#include <optional>

#include "app/code_page.h"
#include "discovery/code_page.h"

// Linux has no ANSI code page: Windows-1252 stands in, with a best fit of its own.

namespace {

constexpr char kDefaultCharacter = '?';
// A character that decomposes to itself or to a base outside the code page gets the default.
char BestFit(char32_t character) {
    const QString decomposed =
        QString::fromUcs4(&character, 1).normalized(QString::NormalizationForm_KD);
    for (qsizetype i = 1; i < decomposed.size(); ++i) {
        if (decomposed[i].category() != QChar::Mark_NonSpacing) {
            return kDefaultCharacter;
        }
    }
    return CodePageOctet(decomposed.front().unicode()).value_or(kDefaultCharacter);
}

}  // namespace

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
        const std::optional<char> octet = CodePageOctet(character);
        octets.append(octet ? *octet : BestFit(character));
    }
    return octets;
}
