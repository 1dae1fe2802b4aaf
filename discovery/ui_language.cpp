/*
 * Turns POSIX locale names into Windows-style three-letter abbreviations and finds the locale name
 * in the environment. LocaleAbbreviation strips the code set and modifier and upper-cases the
 * language letters. The territory letter comes from a fixed table, or else from the territory's
 * own first letter, upper-cased.
 */
#include "discovery/ui_language.h"

#include <array>
#include <cstdlib>

#include "snmp/ascii_case.h"

namespace {

struct TAbbreviation {
    std::string_view name;  // language_TERRITORY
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

// C and POSIX behave as US English.
constexpr char kCLocaleAbbreviation[] = "ENU";
constexpr std::size_t kLanguageLetters = 2;

// The name without its code set and modifier: "fr_CA.UTF-8@euro" gives "fr_CA".
std::string_view BareName(std::string_view name) {
    // find_first_of gives npos when neither character occurs, and substr then keeps the whole
    // name.
    return name.substr(0, name.find_first_of(".@"));
}

}  // namespace

std::string LocaleAbbreviation(std::string_view localeName) {
    const std::string_view name = BareName(localeName);
    if (name.empty() || name == "C" || name == "POSIX") {
        return kCLocaleAbbreviation;
    }
    const std::size_t separator = name.find('_');
    std::string abbreviation;
    // At most two language letters are kept. With no underscore, separator is npos and the min
    // still keeps two, so 'french' gives 'FR'.
    for (const char c : name.substr(0, std::min(separator, kLanguageLetters))) {
        abbreviation += FoldAsciiLetter(c);
    }
    // A name without a territory, or one ending in an underscore such as 'fr_', gives the language
    // letters alone.
    if (separator == std::string_view::npos || separator + 1 >= name.size()) {
        return abbreviation;
    }
    for (const TAbbreviation& entry : kTerritoryLetters) {
        if (entry.name == name) {
            return abbreviation + entry.letter;
        }
    }
    // For example, 'pt_AO' is not in the table, so it gives 'PTA'.
    return abbreviation + FoldAsciiLetter(name[separator + 1]);
}

bool IsFrenchLocale(std::string_view abbreviation) {
    // The test is case-sensitive and relies on the abbreviation being upper case.
    return abbreviation.starts_with("FR");
}

std::string EnvironmentLocaleName() {
    for (const char* variable : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = std::getenv(variable);
        // A variable set to the empty text is skipped like an unset one.
        if (value != nullptr && *value != '\0') {
            return value;
        }
    }
    return "C";
}
