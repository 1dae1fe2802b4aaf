// The agent list that every window shows: rows in arrival order, the header's sort, the export's
// bytes.
#include "discovery/agent_list.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "discovery/code_page.h"
#include "tests/discovery/header_sort_table.h"

namespace {

// Copies a shared table row into the list's row type, in address, MAC, description order.
TAgentRow Row(const THeaderSortRow& row) {
    return {row.Address, row.Mac, row.Description};
}

// Turns any range of addresses from the shared table into a vector, so it compares directly with
// the result of Addresses.
template <typename Addresses>
std::vector<std::u16string> Expected(const Addresses& addresses) {
    return {addresses.begin(), addresses.end()};
}

// Reads the list's current order back as addresses only, since each expectation names rows by
// address.
std::vector<std::u16string> Addresses(const TAgentList& list) {
    std::vector<std::u16string> addresses;
    for (const TAgentRow& row : list.Rows()) {
        addresses.push_back(row.Address);
    }
    return addresses;
}

// For each case of the shared table, the test sorts all rows by the case's column. It appends the
// late row, which must stay last, then sorts again and expects the case's Resorted order.
TEST(AgentList, HeaderClickSortsOnceByTheColumnsFoldedText) {
    for (const THeaderSortCase& c : kHeaderSortCases) {
        TAgentList list;
        for (const THeaderSortRow& row : kHeaderSortRows) {
            list.Append(Row(row));
        }
        list.SortByColumn(c.Column);
        EXPECT_EQ(Addresses(list), Expected(c.Sorted)) << c.Name;

        // A later row lands at the end until the next sort.
        list.Append(Row(kHeaderSortLateRow));
        std::vector<std::u16string> withLate = Expected(c.Sorted);
        withLate.push_back(kHeaderSortLateRow.Address);
        EXPECT_EQ(Addresses(list), withLate) << c.Name;
        list.SortByColumn(c.Column);
        EXPECT_EQ(Addresses(list), Expected(c.Resorted)) << c.Name;
    }
}

TEST(AgentList, SortGivesEachRowsNewPositionAndKeepsEqualRowsInOrder) {
    TAgentList list;
    list.Append({u"10.0.0.1", u"", u"b"});
    list.Append({u"10.0.0.2", u"", u"A"});
    list.Append({u"10.0.0.3", u"", u"a"});
    // The returned vector is indexed by old row and holds its new position. "b" at 0 goes to 2,
    // "A" at 1 to 0 and "a" at 2 to 1. "A" and "a" compare equal as folded text and keep their
    // order.
    EXPECT_EQ(list.SortByColumn(TAgentList::ColDescription), (std::vector<std::size_t>{2, 0, 1}));
    EXPECT_EQ(Addresses(list),
              (std::vector<std::u16string>{u"10.0.0.2", u"10.0.0.3", u"10.0.0.1"}));

    list.Clear();
    EXPECT_TRUE(list.Rows().empty());
    // Sorting an empty list yields an empty position vector.
    EXPECT_TRUE(list.SortByColumn(TAgentList::ColAddress).empty());
}

TEST(AgentList, CsvBytesHoldTheHeaderByLanguageThenTheRowsInTheirOrder) {
    TAgentList list;
    list.Append({u"10.0.0.9", u"00-1A-2B-3C-4D-5E", u"Imprimante étage 2"});
    list.Append({u"10.0.0.10", u"", u"a;b \"c\""});
    list.Append({u"10.0.0.11", u"", u"=1+2"});
    list.SortByColumn(TAgentList::ColAddress);

    const std::string rows =
        "\"10.0.0.10\";\"\";\"a;b \"\"c\"\"\"\r\n"                       // kept whole
        "\"10.0.0.11\";\"\";'=1+2\r\n"                                   // shown as text
        "\"10.0.0.9\";\"00-1A-2B-3C-4D-5E\";Imprimante \xE9tage 2\r\n";  // in the code page
    // Only the header captions change with the language; the row bytes and the leading
    // CodePageByteOrderMark are the same for both.
    EXPECT_EQ(
        list.CsvBytes(kFrenchColumnCaptions, TextToCodePage),
        CodePageByteOrderMark() + "\"Adresse IP\";\"Adresse MAC (IP ARP)\";Description\r\n" + rows);
    EXPECT_EQ(
        list.CsvBytes(kEnglishColumnCaptions, TextToCodePage),
        CodePageByteOrderMark() + "\"IP address\";\"MAC address (IP ARP)\";Description\r\n" + rows);
}

}  // namespace
