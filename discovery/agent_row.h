#pragma once

#include <optional>
#include <string>
#include <string_view>

class TMySNMPInfo;

// One row of the agent list: the agent's address, its MAC text (empty when the lookup failed) and
// its description.
struct TAgentRow {
    std::u16string Address;
    std::u16string Mac;
    std::u16string Description;

    bool operator==(const TAgentRow&) const = default;
};

// The text that column `column` (address, MAC text, description) shows for `row`: a TAgentRow
// or a window's own row of the same three fields.
template <typename TRow>
const auto& CellText(const TRow& row, int column) {
    switch (column) {
        case 0:
            return row.Address;
        case 1:
            return row.Mac;
        default:
            return row.Description;
    }
}

// The separator of the MAC text that the list shows.
inline constexpr char kListMacSeparator = '-';

// The row that a datagram from `peerAddress` (dotted decimal) lists: decoded into `record`, kept
// only when it holds a binding whose description passes `filter`; only then is the MAC looked up,
// which may block up to kNeighbourResolveTimeout. Nothing otherwise. Never raises.
std::optional<TAgentRow> ReadAgentRow(TMySNMPInfo& record, std::string_view datagram,
                                      const std::string& peerAddress, std::u16string_view filter);
