/*
 * Keeps the agent rows in one vector and reorders or exports them in place. Sort ranks row indices
 * rather than the rows themselves, then moves each row once into its new slot and reports where
 * every old index went. SortByColumn is Sort with a folded comparison of one column's text.
 * CsvBytes converts the captions and every row through the caller's converter.
 */
#include "discovery/agent_list.h"

#include <algorithm>
#include <numeric>

#include "discovery/code_page.h"
#include "discovery/csv_bytes.h"
#include "discovery/row_compare.h"
#include "discovery/utf8.h"

void TAgentList::Append(TAgentRow row) {
    FRows.push_back(std::move(row));
}

void TAgentList::Clear() {
    FRows.clear();
}

std::vector<std::size_t> TAgentList::Sort(const TRowComparison& compare) {
    std::vector<std::size_t> order(FRows.size());
    std::iota(order.begin(), order.end(), std::size_t{0});
    // stable_sort keeps rows that compare equal in their insertion order, and sorting indices
    // means no strings move while it compares.
    std::stable_sort(order.begin(), order.end(),
                     [&](std::size_t a, std::size_t b) { return compare(FRows[a], FRows[b]) < 0; });

    std::vector<TAgentRow> sorted;
    sorted.reserve(FRows.size());
    std::vector<std::size_t> newPosition(FRows.size());
    for (std::size_t i = 0; i < order.size(); ++i) {
        sorted.push_back(std::move(FRows[order[i]]));
        // newPosition is the inverse of order: for rows B, C, A, order is {2,0,1}, so newPosition
        // becomes {1,2,0}.
        newPosition[order[i]] = i;
    }
    FRows = std::move(sorted);
    return newPosition;
}

std::vector<std::size_t> TAgentList::SortByColumn(int column) {
    return Sort([column](const TAgentRow& first, const TAgentRow& second) {
        return CompareFolded(CellText(first, column), CellText(second, column));
    });
}

std::string TAgentList::CsvBytes(const TColumnCaptions& header, TTextToOctets toOctets) const {
    const auto octets = [toOctets](std::u16string_view a, std::u16string_view b,
                                   std::u16string_view c) {
        return TCsvOctetLine{toOctets(a), toOctets(b), toOctets(c)};
    };
    std::vector<TCsvOctetLine> rows;
    rows.reserve(FRows.size());
    for (const TAgentRow& row : FRows) {
        rows.push_back(octets(row.Address, row.Mac, row.Description));
    }
    // The captions are UTF-8, so they go through UTF-16 first to reach the same converter as the
    // rows.
    return CodePageByteOrderMark() +
           BuildCsvBytes(
               octets(Utf8ToUtf16(header[0]), Utf8ToUtf16(header[1]), Utf8ToUtf16(header[2])),
               rows);
}
