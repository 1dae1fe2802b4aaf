// A reply becoming a row of the agent list: decoded, filtered, then given its MAC text.
#include "discovery/agent_row.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "discovery/discovery_request.h"
#include "snmp/snmp_info.h"
#include "tests/discovery/reply_filter_table.h"

namespace {

TEST(AgentRow, RepliesThatPassTheFilterBecomeRows) {
    for (const TReplyFilterCase& c : kReplyFilterCases) {
        TMySNMPInfo record(kReadCommunity, kAgentPort);
        std::vector<std::u16string> rows;
        for (const TFilterReply& reply : FilterReplies(c.Last)) {
            if (const auto row = ReadAgentRow(record, reply.Datagram, reply.Address, c.Filter)) {
                rows.push_back(row->Address + u'|' + row->Mac + u'|' + row->Description);
            }
        }
        EXPECT_EQ(rows, c.Rows) << c.Name;
    }
}

}  // namespace
