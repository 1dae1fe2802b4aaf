#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "discovery/agent_row.h"
#include "discovery/column_captions.h"

// The rows of the result list in their current order, as every window keeps them. The list never
// sorts by itself: rows stay in insertion order until a sort is asked, once.
class TAgentList {
  public:
    // The columns in the order of CellText.
    enum TColumn { ColAddress, ColMac, ColDescription, ColumnCount };

    // Negative, zero or positive as the first row sorts before, level with or after the second.
    using TRowComparison = std::function<int(const TAgentRow&, const TAgentRow&)>;
    // The window's conversion of its text to the code page's octets, without a byte-order mark.
    using TTextToOctets = std::string (*)(std::u16string_view text);

    const std::vector<TAgentRow>& Rows() const { return FRows; }
    void Append(TAgentRow row);
    void Clear();

    // Orders the rows ascending by `compare`; rows that compare equal keep their order. Gives each
    // row's new position, indexed by its position before.
    std::vector<std::size_t> Sort(const TRowComparison& compare);
    // The sort of a click on column `column`'s header: CompareFolded of that column's texts.
    std::vector<std::size_t> SortByColumn(int column);

    // The export file's bytes: the byte-order mark of the code page, then BuildCsvBytes of the
    // captions of `header` and of the rows in their current order, all through `toOctets`.
    std::string CsvBytes(const TColumnCaptions& header, TTextToOctets toOctets) const;

  private:
    std::vector<TAgentRow> FRows;
};
