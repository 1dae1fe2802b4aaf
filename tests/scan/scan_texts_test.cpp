/*
 * Tests the scanner's text table. FillIn fills the "%s" marks of a text with values. The English
 * and French tables must take the same number of values in each text and must differ in every
 * text.
 */
#include "scan/scan_texts.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(FillIn, PutsTheValuesInOrderAndNeverReadsThemAsMarks) {
    // Values go in left to right. A value that itself contains "%s" is copied as it is, a mark
    // with no value left stays "%s", and extra values are ignored.
    EXPECT_EQ(FillIn("a %s b %s c", {"1", "2"}), "a 1 b 2 c");
    EXPECT_EQ(FillIn("%s%s", {"%s", "x"}), "%sx");
    EXPECT_EQ(FillIn("%s and %s", {"one"}), "one and %s");
    EXPECT_EQ(FillIn("no mark", {"unused"}), "no mark");
    EXPECT_EQ(FillIn("", {}), "");
}

// Counts "%s" marks that do not overlap, moving past each found mark by its two characters, so
// "%s%s" counts 2.
int CountMarks(const std::string& text) {
    int count = 0;
    for (std::size_t at = text.find("%s"); at != std::string::npos; at = text.find("%s", at + 2)) {
        ++count;
    }
    return count;
}

// A translation that drops or adds a value would print a stray "%s" or lose the value.
TEST(ScanTexts, BothLanguagesTakeTheSameValues) {
    // Pointers to members let one loop read the same text from both tables.
    const char* TScanTexts::*const texts[] = {
        &TScanTexts::Help,
        &TScanTexts::UnknownOption,
        &TScanTexts::MissingValue,
        &TScanTexts::UnexpectedValue,
        &TScanTexts::InvalidArgument,
        &TScanTexts::NotANumberInRange,
        &TScanTexts::NotAVersion,
        &TScanTexts::NotAFormat,
        &TScanTexts::NotABlock,
        &TScanTexts::NotASweepPrefix,
        &TScanTexts::NeedsCrawl,
        &TScanTexts::NeedsState,
        &TScanTexts::MalformedAddress,
        &TScanTexts::MalformedBlock,
        &TScanTexts::PrefixOutOfRange,
        &TScanTexts::BlockTooLarge,
        &TScanTexts::UnresolvableName,
        &TScanTexts::UnusableAddress,
        &TScanTexts::UnusableIpv6Address,
        &TScanTexts::LinkLocalNeedsZone,
        &TScanTexts::UnknownInterface,
        &TScanTexts::FamilyExcluded,
        &TScanTexts::Progress,
        &TScanTexts::OutputFailed,
        &TScanTexts::MacLookupFailed,
        &TScanTexts::VendorCaption,
        &TScanTexts::EnterpriseCaption,
        &TScanTexts::SendFailed,
        &TScanTexts::RequestTooLong,
        &TScanTexts::NetworkFailed,
        &TScanTexts::StateInUse,
        &TScanTexts::StateUnreadable,
        &TScanTexts::StateUnusable,
        &TScanTexts::StateEmpty,
        &TScanTexts::StateNotJson,
        &TScanTexts::StateNotAState,
        &TScanTexts::FileNotWritten,
    };
    // Assumes TScanTexts holds only const char* members; a text added to the structure but not to
    // this list changes the size and stops the build.
    static_assert(sizeof texts / sizeof texts[0] == sizeof(TScanTexts) / sizeof(const char*),
                  "every text of the table is checked");
    for (const auto text : texts) {
        const std::string french = kFrenchScanTexts.*text;
        const std::string english = kEnglishScanTexts.*text;
        SCOPED_TRACE(english);
        EXPECT_EQ(CountMarks(french), CountMarks(english));
        // Identical texts would mean a text was left untranslated.
        EXPECT_NE(french, english);
    }
}

}  // namespace
