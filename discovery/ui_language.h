#pragma once

#include <string>
#include <string_view>

// The language rule of the window and the scanner: French when the user's locale is French,
// English otherwise.

// The abbreviated language name of a locale named language_TERRITORY (fr_FR, "fr_CA.UTF-8") as
// Windows writes it: the language's two letters in upper case and one letter for the territory
// (fr_FR "FRA", fr_BE "FRB", fr_CA "FRC", fr_CH "FRS", en_US "ENU", en_GB "ENG", de_DE "DEU").
// Territories missing from the table take their own first letter; a name without territory gives
// the two letters alone; the C and POSIX locales, which behave as US English, give "ENU".
std::string LocaleAbbreviation(std::string_view localeName);

// True when the abbreviation names a French-speaking locale: it begins with "FR", upper case.
bool IsFrenchLocale(std::string_view abbreviation);

// The locale that the user's environment chooses for messages: LC_ALL, else LC_MESSAGES, else
// LANG; "C" when none is set.
std::string EnvironmentLocaleName();

// The abbreviated language name of the user's locale: on Windows the system's own
// (GetLocaleInfoW, LOCALE_SABBREVLANGNAME), elsewhere LocaleAbbreviation of the environment's
// locale.
std::string UserLocaleAbbreviation();
