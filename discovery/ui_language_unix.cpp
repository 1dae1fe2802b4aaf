/*
 * On non-Windows systems, the user's abbreviation is derived from the environment's locale name.
 */
#include "discovery/ui_language.h"

std::string UserLocaleAbbreviation() {
    return LocaleAbbreviation(EnvironmentLocaleName());
}
