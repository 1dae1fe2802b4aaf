/*
 * Turns one datagram into an agent description by decoding it into a reused SNMP record, then
 * taking the first binding's value three ways: raw, as shown code-page octets, and as text.
 */
#include "discovery/agent_reply.h"

#include <algorithm>

#include "discovery/code_page.h"
#include "snmp/snmp_info.h"

std::optional<TAgentDescription> ReadAgentDescription(TMySNMPInfo& record,
                                                      std::string_view datagram) {
    record.Clear("", "", 0);
    record.DecodeBuf(datagram);
    // Checked before MIBValue[0] is read below.
    if (record.MIBOID.empty()) {
        return std::nullopt;
    }
    TAgentDescription description;
    description.Octets = record.MIBValue[0].Octets;
    description.ShownOctets = record.GetValue(0);
    std::replace(description.ShownOctets.begin(), description.ShownOctets.end(), kUnitSeparator,
                 '.');
    description.Text = CodePageToText(description.ShownOctets);
    return description;
}
