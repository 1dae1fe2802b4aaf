// Prints the abbreviated language name that the window would read under this environment.
#include <cstdio>

#include "app/locale_text.h"

int main() {
    std::puts(GetLocaleText(kLocaleAbbreviatedLanguageName).toUtf8().constData());
    return 0;
}
