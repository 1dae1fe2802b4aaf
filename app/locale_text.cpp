/*
 * Reads the UI locale's abbreviated language name and tests it for French, handing names to the
 * shared language helpers as standard strings.
 */
#include "app/locale_text.h"

#include "discovery/ui_language.h"

QString LocaleAbbreviation(const QLocale& locale) {
    // Qt's C locale behaves as US English, whatever it calls itself.
    const QString name = locale.language() == QLocale::C ? QStringLiteral("C") : locale.name();
    return QString::fromStdString(::LocaleAbbreviation(name.toStdString()));
}

QString GetLocaleText(int item) {
    // The empty text returned here fails the French test, so the window is English.
    if (item != kLocaleAbbreviatedLanguageName) {
        return {};
    }
    return LocaleAbbreviation(QLocale::system());
}

bool IsFrenchLocale(const QString& abbreviation) {
    return ::IsFrenchLocale(abbreviation.toStdString());
}
