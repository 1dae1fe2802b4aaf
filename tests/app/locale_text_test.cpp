/*
 * Checks how the locale abbreviation is formed from a QLocale, when it counts as French, and which
 * environment variables decide it, the last by running the locale text probe under a cleared
 * environment and reading its one line of output.
 */
#include "app/locale_text.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>

namespace {

TEST(LocaleText, AbbreviationAsWindowsWritesIt) {
    const struct {
        const char* locale;
        const char* expected;
    } cases[] = {
        {"fr_FR", "FRA"}, {"fr_BE", "FRB"}, {"fr_CA", "FRC"}, {"fr_CH", "FRS"},
        {"fr_LU", "FRL"}, {"fr_SN", "FRS"},  // not in the table: first letter of the territory
        {"en_US", "ENU"}, {"en_GB", "ENG"}, {"de_DE", "DEU"}, {"de_AT", "DEA"},
        {"sv_SE", "SVE"}, {"C", "ENU"},
    };
    // fr_CH and fr_SN both give FRS: a territory missing from the table falls back to its first
    // letter, so distinct locales can share an abbreviation.
    for (const auto& c : cases) {
        EXPECT_EQ(LocaleAbbreviation(QLocale(QString::fromLatin1(c.locale))).toStdString(),
                  c.expected)
            << c.locale;
    }
}

TEST(LocaleText, FrenchWhenTheAbbreviationBeginsWithFR) {
    for (const char* french : {"FRA", "FRB", "FRC", "FRS"}) {
        EXPECT_TRUE(IsFrenchLocale(QString::fromLatin1(french))) << french;
    }
    // The check is case sensitive and needs FR at the very start, so fra, Fra and AFR fail, as do
    // texts shorter than two letters.
    for (const char* other : {"ENU", "DEU", "", "F", "fra", "Fra", "AFR"}) {
        EXPECT_FALSE(IsFrenchLocale(QString::fromLatin1(other))) << other;
    }
}

TEST(LocaleText, OnlyTheAbbreviatedLanguageNameIsKnown) {
    EXPECT_EQ(kLocaleAbbreviatedLanguageName, 3);
    EXPECT_EQ(GetLocaleText(kLocaleAbbreviatedLanguageName), LocaleAbbreviation(QLocale::system()));
    // Any kind other than 3 yields empty text.
    EXPECT_TRUE(GetLocaleText(2).isEmpty());
}

// What the probe prints when started with only the given locale variables.
std::string LocaleTextUnder(const std::string& environment) {
    // env -i clears every inherited variable, so only the listed ones reach the probe;
    // LOCALE_TEXT_PROBE is a string literal joined to the command at compile time.
    const std::string command = "env -i " + environment + " " LOCALE_TEXT_PROBE;
    const std::unique_ptr<FILE, int (*)(FILE*)> probe(popen(command.c_str(), "r"), pclose);
    if (!probe) {
        return "<probe not started>";
    }
    char line[64] = {};
    if (std::fgets(line, sizeof line, probe.get()) == nullptr) {
        return "<no output>";
    }
    std::string text(line);
    // puts ends its line with a newline, removed here so the text compares equal to the expected
    // abbreviation.
    if (!text.empty() && text.back() == '\n') {
        text.pop_back();
    }
    return text;
}

TEST(LocaleText, FollowsTheUserInterfaceLocaleOfTheEnvironment) {
    const struct {
        const char* environment;
        const char* expected;
    } cases[] = {
        {"LANG=fr_FR.UTF-8", "FRA"},
        {"LANG=en_US.UTF-8 LC_MESSAGES=fr_BE.UTF-8", "FRB"},  // messages beat LANG
        {"LANG=fr_FR.UTF-8 LC_ALL=en_GB.UTF-8", "ENG"},       // LC_ALL beats all
        {"LANG=de_DE.UTF-8 LC_NUMERIC=fr_CA.UTF-8", "DEU"},   // numbers are no UI
        {"LC_ALL=fr_CH.UTF-8", "FRS"},
        {"", "ENU"},  // unset: the C locale
    };
    for (const auto& c : cases) {
        EXPECT_EQ(LocaleTextUnder(c.environment), c.expected) << c.environment;
    }
}

}  // namespace
