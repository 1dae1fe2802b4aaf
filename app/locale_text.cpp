#include "app/locale_text.h"

#include <array>
#include <string_view>

namespace {

struct TAbbreviation {
    std::string_view name;  // language_TERRITORY as QLocale::name() gives it
    char letter;
};

// Windows' letters where they are not the territory's first letter, and the common territories.
constexpr std::array<TAbbreviation, 35> kTerritoryLetters = {{
    {"fr_FR", 'A'}, {"fr_BE", 'B'}, {"fr_CA", 'C'}, {"fr_CH", 'S'}, {"fr_LU", 'L'}, {"fr_MC", 'M'},
    {"en_US", 'U'}, {"en_GB", 'G'}, {"en_AU", 'A'}, {"en_CA", 'C'}, {"en_NZ", 'Z'}, {"en_IE", 'I'},
    {"en_ZA", 'S'}, {"en_IN", 'N'}, {"en_SG", 'E'}, {"de_DE", 'U'}, {"de_AT", 'A'}, {"de_CH", 'S'},
    {"de_LU", 'L'}, {"de_LI", 'C'}, {"es_ES", 'N'}, {"es_MX", 'M'}, {"es_AR", 'S'}, {"es_US", 'T'},
    {"it_IT", 'A'}, {"it_CH", 'S'}, {"nl_NL", 'D'}, {"nl_BE", 'B'}, {"pt_BR", 'B'}, {"pt_PT", 'G'},
    {"da_DK", 'N'}, {"sv_SE", 'E'}, {"fi_FI", 'I'}, {"pl_PL", 'K'}, {"ru_RU", 'S'},
}};

// Qt documents its C locale as behaving like English/United States.
constexpr char kCLocaleAbbreviation[] = "ENU";

QString LanguageLetters(const QLocale& locale) {
    QString code = QLocale::languageToCode(locale.language(), QLocale::ISO639Part1);
    if (code.isEmpty()) {
        code = QLocale::languageToCode(locale.language(), QLocale::ISO639Part2T);
    }
    return code.left(2).toUpper();
}

QChar TerritoryLetter(const QLocale& locale) {
    const QByteArray name = locale.name().toLatin1();
    for (const TAbbreviation& entry : kTerritoryLetters) {
        if (entry.name == std::string_view(name.constData(), name.size())) {
            return QChar::fromLatin1(entry.letter);
        }
    }
    const QString territory = QLocale::territoryToCode(locale.territory());
    return territory.isEmpty() ? QChar() : territory.front().toUpper();
}

}  // namespace

QString LocaleAbbreviation(const QLocale& locale) {
    if (locale.language() == QLocale::C) {
        return QString::fromLatin1(kCLocaleAbbreviation);
    }
    QString abbreviation = LanguageLetters(locale);
    const QChar letter = TerritoryLetter(locale);
    if (!letter.isNull()) {
        abbreviation.append(letter);
    }
    return abbreviation;
}

QString GetLocaleText(int item) {
    if (item != kLocaleAbbreviatedLanguageName) {
        return {};
    }
    return LocaleAbbreviation(QLocale::system());
}

bool IsFrenchLocale(const QString& abbreviation) {
    return abbreviation.startsWith(QLatin1String("FR"), Qt::CaseSensitive);
}
