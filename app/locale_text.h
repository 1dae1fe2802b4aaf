#pragma once

#include <QLocale>
#include <QString>

// The locale item that the window reads at start-up: the abbreviated language name.
constexpr int kLocaleAbbreviatedLanguageName = 3;

// The abbreviated language name of `locale` as Windows writes it: the language's two letters in
// upper case and one letter for the territory (fr_FR "FRA", fr_BE "FRB", fr_CA "FRC", fr_CH "FRS",
// en_US "ENU", en_GB "ENG", de_DE "DEU"). Territories missing from the table take the first letter
// of their ISO 3166 code; the C locale, which Qt treats as US English, gives "ENU".
QString LocaleAbbreviation(const QLocale& locale);

// One item of the user's UI locale (QLocale::system(), which follows LC_ALL, LC_MESSAGES and
// LANG). Only kLocaleAbbreviatedLanguageName is known; any other item gives the empty text, as
// a failed read does.
QString GetLocaleText(int item);

// True when the abbreviation names a French-speaking locale: it begins with "FR", upper case.
bool IsFrenchLocale(const QString& abbreviation);
