/*
 * Builds one list row from a datagram. The reply is decoded and filtered before anything else, so
 * only a kept reply costs the MAC lookup of its sender.
 */
#include "discovery/agent_row.h"

#include "discovery/agent_reply.h"
#include "discovery/mac_address.h"
#include "discovery/text_match.h"

namespace {

// Addresses and MAC texts are ASCII: one character per octet.
std::u16string AsciiText(const std::string& octets) {
    // Each octet widens to one UTF-16 unit.
    return {octets.begin(), octets.end()};
}

}  // namespace

std::optional<TAgentRow> ReadAgentRow(TMySNMPInfo& record, std::string_view datagram,
                                      const std::string& peerAddress, std::u16string_view filter) {
    std::optional<TAgentDescription> reply = ReadAgentDescription(record, datagram);
    // The filter is matched against the decoded text, so it sees descriptions as the list shows
    // them.
    if (!reply || !PassesFilter(filter, reply->Text)) {
        return std::nullopt;
    }
    return TAgentRow{AsciiText(peerAddress),
                     AsciiText(GetMACFromIP(peerAddress, kListMacSeparator)),
                     std::move(reply->Text)};
}
