// The export's bytes as the window builds them: the agent list through the window's code page
// conversion, whose best fit on Linux comes from Qt.
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "app/code_page.h"
#include "discovery/agent_list.h"

namespace {

const std::string kFrenchHeaderLine =
    "\"Adresse IP\";"            // field 1, quoted
    "\"Adresse MAC (IP ARP)\";"  // field 2, quoted
    "Description\r\n";           // field 3, bare; every line ends with CR LF

std::string ExportOf(const std::vector<TAgentRow>& rows,
                     const TColumnCaptions& header = kFrenchColumnCaptions) {
    TAgentList list;
    for (const TAgentRow& row : rows) {
        list.Append(row);
    }
    return list.CsvBytes(header, WindowTextToOctets);
}

// The file's bytes for a list of one row that holds `description`.
std::string ExportOfDescription(std::u16string_view description) {
    return ExportOf({{u"10.0.0.1", u"", std::u16string(description)}});
}

std::string ExpectedWithDescriptionField(std::string_view field) {
    return kFrenchHeaderLine +
           "\"10.0.0.1\";"  // address
           "\"\";"          // MAC text
           + std::string(field) + "\r\n";
}

TEST(CsvExport, EmptyListGivesTheHeaderAlone) {
    EXPECT_EQ(ExportOf({}), kFrenchHeaderLine);
    EXPECT_EQ(ExportOf({}, kEnglishColumnCaptions),
              "\"IP address\";"            // field 1
              "\"MAC address (IP ARP)\";"  // field 2
              "Description\r\n");          // field 3
}

TEST(CsvExport, RowsInListOrderInWindows1252) {
    const std::vector<TAgentRow> rows = {
        {u"192.168.1.20", u"00-1A-2B-3C-4D-5E", u"Imprimante réseau 5€ ā 中"},
        {u"10.0.0.9", u"", u""},
    };
    const std::string expected = kFrenchHeaderLine +
                                 "\"192.168.1.20\";"                   // address
                                 "\"00-1A-2B-3C-4D-5E\";"              // MAC text
                                 "Imprimante r\xE9seau 5\x80 a ?\r\n"  // é, €, best fit, default
                                 "\"10.0.0.9\";"                       // address
                                 "\"\";"                               // failed MAC lookup
                                 "\r\n";                               // empty description
    EXPECT_EQ(ExportOf(rows), expected);
}

TEST(CsvExport, DescriptionIsQuotedOnlyWhenItWouldBreakTheLine) {
    const struct {
        const char16_t* description;
        const char* field;
    } cases[] = {
        {u"Linux agent 5.10 x86_64", "Linux agent 5.10 x86_64"},
        {u"a;b", "\"a;b\""},
        {u"say \"hi\"", "\"say \"\"hi\"\"\""},
        {u"one\r\ntwo", "\"one\r\ntwo\""},
        {u"one\ntwo", "\"one\ntwo\""},
        {u"one\rtwo", "\"one\rtwo\""},
        {u"a\uFF1Bb", "\"a;b\""},  // a full-width semicolon becomes ";" in the file
        {u"\u001F.", "\x1F."},     // other control characters are no separators
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ExportOfDescription(c.description), ExpectedWithDescriptionField(c.field))
            << c.field;
    }
}

TEST(CsvExport, DescriptionThatASpreadsheetWouldRunIsMarkedAsText) {
    const struct {
        std::u16string_view description;
        std::string_view field;
    } cases[] = {
        {u"=HYPERLINK(\"http://x\")", "\"'=HYPERLINK(\"\"http://x\"\")\""},  // quoted: inside
        {u"=1+2", "'=1+2"},
        {u"+33 1 23", "'+33 1 23"},
        {u"-2+3", "'-2+3"},
        {u"@SUM(A1)", "'@SUM(A1)"},
        {u"\tcmd", "'\tcmd"},
        {u"\r=1", "\"'\r=1\""},   // a CR quotes the field as well
        {u"=a;b", "\"'=a;b\""},   // the semicolon keeps it quoted
        {u"\uFF1D1+2", "'=1+2"},  // a full-width "=" becomes "=" in the file
        {u"'=1", "'=1"},          // already text to a spreadsheet
        {u"a=1", "a=1"},          // only the first character counts
        {u" =1", " =1"},
        {u"\n=1", "\"\n=1\""},
        {u"", ""},
        {std::u16string_view(u"\0=1", 3), std::string_view("\0=1", 3)},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ExportOfDescription(c.description), ExpectedWithDescriptionField(c.field))
            << c.field;
    }
}

TEST(CsvExport, AddressAndMacFieldsAreNotEscaped) {
    EXPECT_EQ(ExportOf({{u"a\"b", u"c;d", u"e"}}), kFrenchHeaderLine +
                                                       "\"a\"b\";"  // written unchanged
                                                       "\"c;d\";"   // written unchanged
                                                       "e\r\n");
}

}  // namespace
