/*
 * Tests ReadAgentDescription on GetResponse datagrams that TMySNMPInfo encodes the way an agent
 * would. It also checks the broadcast discovery request byte for byte. Each reply gives the
 * description three ways: the content octets received, ShownOctets as the list shows them, and
 * Text converted from the code page. Empty, truncated or binding-less datagrams must yield no
 * reply.
 */
#include "discovery/agent_reply.h"

#include <gtest/gtest.h>

#include "discovery/discovery_request.h"
#include "snmp/snmp_info.h"
#include "tests/snmp/discovery_request_octets.h"
#include "tests/snmp/octets.h"

namespace {

// A GetResponse for sysDescr whose value is `description`, as an agent sends it.
std::string Response(const std::string& description) {
    // The response carries the same community and port as the reading record, so only the
    // description differs between cases.
    TMySNMPInfo agent(kReadCommunity, kAgentPort);
    agent.PDUType = kGetResponsePdu;
    agent.MIBAdd(kSysDescrOid, description, kOctetString);
    return agent.EncodeBuf();
}

TEST(DiscoveryRequest, IsTheWindowsFortyOctets) {
    TMySNMPInfo record(kReadCommunity, kAgentPort);
    const std::string request = EncodeDiscoveryRequest(record, "255.255.255.255");
    // Comparing hex texts makes a mismatch readable in the failure output.
    EXPECT_EQ(Hex(request), Hex(kDiscoveryRequestOctets));
    // Another community and version 2c change only their own fields.
    const std::string other = EncodeDiscoveryRequest(record, "198.18.0.255", "autre", 1);
    // From offset 2, past the outer sequence header, come version 1 (2c) as 02 01 01 and the
    // community "autre" as 04 05 and its five octets. Then the GetRequest tag A0 follows with its
    // new length 0x19, i.e. 25.
    EXPECT_EQ(other.substr(2, 12),
              Octets({0x02, 0x01, 0x01, 0x04, 0x05, 'a', 'u', 't', 'r', 'e', 0xA0, 0x19}));
}

TEST(AgentReply, DescriptionAsReceivedAndAsShown) {
    struct TCase {
        const char* Name;
        std::string Description;
        std::string Shown;
        std::u16string Text;
    };
    // In "code page" the octets stay as received while Text must turn 0xE9 and 0x80 into é and €.
    // In "unit separator" each 0x1F shows as a dot.
    const TCase cases[] = {
        {"plain", "Linux 6.1", "Linux 6.1", u"Linux 6.1"},
        {"code page", "caf\xE9 \x80", "caf\xE9 \x80", u"café €"},
        {"unit separator", "Onduleur\x1Fsalle\x1F", "Onduleur.salle.", u"Onduleur.salle."},
        {"empty", "", "", u""},
    };
    TMySNMPInfo record(kReadCommunity, kAgentPort);
    for (const TCase& c : cases) {
        const auto reply = ReadAgentDescription(record, Response(c.Description));
        ASSERT_TRUE(reply.has_value()) << c.Name;
        EXPECT_EQ(reply->Octets, c.Description) << c.Name;
        EXPECT_EQ(reply->ShownOctets, c.Shown) << c.Name;
        EXPECT_EQ(reply->Text, c.Text) << c.Name;
    }
}

// A sysDescr of another type shows as its text, and the octets received are its content octets,
// not the octets of that text.
TEST(AgentReply, OctetsAsReceivedWhateverTheValuesType) {
    struct TCase {
        const char* Name;
        std::int32_t Type;
        std::string Value;
        std::string Octets;
        std::string Shown;
    };
    const TCase cases[] = {
        {"INTEGER", 0x02, "-1", Octets({0xFF, 0xFF, 0xFF, 0xFF}), "-1"},
        {"IpAddress", 0x40, "198.18.0.1", Octets({0xC6, 0x12, 0x00, 0x01}), "198.18.0.1"},
        {"OBJECT IDENTIFIER", 0x06, "1.3.6.1", Octets({0x2B, 0x06, 0x01}), "1.3.6.1"},
        {"Counter32", 0x41, "200", Octets({0xC8}), "200"},
        {"NULL", 0x05, "", "", ""},
        // A constructed value: what it holds.
        {"SEQUENCE", 0x30, Octets({0x04, 0x01, 'x'}), Octets({0x04, 0x01, 'x'}), "$30"},
    };
    TMySNMPInfo record(kReadCommunity, kAgentPort);
    for (const TCase& c : cases) {
        TMySNMPInfo agent(kReadCommunity, kAgentPort);
        agent.PDUType = kGetResponsePdu;
        agent.MIBAdd(kSysDescrOid, c.Value, c.Type);
        const auto reply = ReadAgentDescription(record, agent.EncodeBuf());
        ASSERT_TRUE(reply.has_value()) << c.Name;
        EXPECT_EQ(Hex(reply->Octets), Hex(c.Octets)) << c.Name;
        EXPECT_EQ(reply->ShownOctets, c.Shown) << c.Name;
    }
}

TEST(AgentReply, MessagesWithoutBindingListNoAgent) {
    TMySNMPInfo empty(kReadCommunity, kAgentPort);
    empty.PDUType = kGetResponsePdu;
    const std::string noBinding = empty.EncodeBuf();
    const std::string full = Response("Linux");
    TMySNMPInfo record(kReadCommunity, kAgentPort);
    // The datagrams are an empty one, a response with an empty binding list, and a sequence header
    // claiming 0xFFFF octets with none following. The last is the first 20 octets of a valid
    // response.
    for (const std::string& datagram :
         {std::string(), noBinding, std::string("\x30\x82\xFF\xFF", 4), full.substr(0, 20)}) {
        EXPECT_FALSE(ReadAgentDescription(record, datagram).has_value()) << Hex(datagram);
    }
}

}  // namespace
