#include "scan/record_output.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <optional>

#include "discovery/code_page.h"
#include "scan/dot_output.h"
#include "tests/scan/agent_fixture.h"

namespace {

TEST(JsonLine, KnownFieldsOnlyInTheirOrder) {
    TAgentRecord agent =
        DescribedAgent(0xC612000B, "198.18.0.11", "Imprimante du caf\xE9\r\n\"A\"");
    agent.Mac = "00-00-0C-00-00-07";
    agent.Vendor = "Cisco Systems, Inc";
    agent.Enterprise = "ciscoSystems";
    agent.Details["sys_name"] = "imprimante";
    agent.RttMs = 1.23456;
    EXPECT_EQ(JsonLine(agent),
              R"({"ip":"198.18.0.11","mac":"00-00-0C-00-00-07","vendor":"Cisco Systems, Inc",)"
              R"("enterprise":"ciscoSystems",)"
              R"("description":"Imprimante du café\r\n\"A\"",)"
              R"("description_hex":"496d7072696d616e746520647520636166e90d0a224122",)"
              R"("versions":["1"],"community":"merlak","sys_name":"imprimante","rtt_ms":1.235})");

    TAgentRecord v3only;
    v3only.Ip = "198.18.0.18";
    v3only.Versions = {"3"};
    v3only.EngineID = std::string("\x80\x00\x1F\x88\x03\x02\x00\x00\x00\x00\x08", 11);
    v3only.EngineBoots = 2;
    v3only.EngineTime = 61;
    const auto parsed = nlohmann::json::parse(JsonLine(v3only));
    EXPECT_EQ(parsed.dump(),
              R"({"engine_boots":2,"engine_enterprise":8072,"engine_format":"mac",)"
              R"("engine_id":"80001f8803020000000008","engine_time":61,)"
              R"("engine_value":"02:00:00:00:00:08","ip":"198.18.0.18","versions":["3"]})");
}

// An engine ID of a length its format does not allow, and boots or time that RFC 3414 does not
// allow, are shown as such, never as valid values.
TEST(JsonLine, MalformedEngineFieldsAreShownAsSuch) {
    struct TCase {
        std::string EngineID;
        std::optional<std::int32_t> Boots;
        std::optional<std::int32_t> Time;
        const char* Expected;
    };
    const TCase cases[] = {
        {std::string("\x80\x00\x1F\x88\x01\xC6\x12\x00", 8), 1, 2,
         R"("engine_id":"80001f8801c61200","engine_enterprise":8072,)"
         R"("engine_format":"malformed","engine_value":"c61200","engine_boots":1,"engine_time":2)"},
        {std::string("\x80\x00\x1F\x88\x03", 5), 1, 2,
         R"("engine_id":"80001f8803","engine_enterprise":8072,)"
         R"("engine_format":"malformed","engine_value":"","engine_boots":1,"engine_time":2)"},
        {std::string("\x80\x00\x1F", 3), 1, 2,
         R"("engine_id":"80001f","engine_format":"malformed","engine_value":"80001f",)"
         R"("engine_boots":1,"engine_time":2)"},
        {std::string("\x80\x00\x1F\x88\x01\xC6\x12\x00\x01", 9), std::nullopt, std::nullopt,
         R"("engine_id":"80001f8801c6120001","engine_enterprise":8072,)"
         R"("engine_format":"ipv4","engine_value":"198.18.0.1","engine_boots":null,)"
         R"("engine_time":null)"},
    };
    for (const TCase& c : cases) {
        TAgentRecord agent;
        agent.Ip = "198.18.0.19";
        agent.Versions = {"3"};
        agent.EngineID = c.EngineID;
        agent.EngineBoots = c.Boots;
        agent.EngineTime = c.Time;
        EXPECT_EQ(JsonLine(agent),
                  std::string(R"({"ip":"198.18.0.19","versions":["3"],)") + c.Expected + "}");
    }
}

// What a crawl adds: how the agent was found, its other addresses, its LLDP neighbours, with an
// address or a name where it gave one.
TEST(JsonLine, WhatACrawlLearnt) {
    TAgentRecord router = DescribedAgent(0xC6120001, "198.18.0.1", "Router A");
    router.FoundBy = "broadcast";
    router.Addresses = {V4(0xC6120101), V4(0xC6120001)};
    router.Neighbours = {{V4(0xC6120102), "rb", 3}, {std::nullopt, "", 4}};
    const auto parsed = nlohmann::json::parse(JsonLine(router));
    EXPECT_EQ(parsed["found_by"], "broadcast");
    EXPECT_EQ(parsed["addresses"], nlohmann::json({"198.18.0.1", "198.18.1.1"}));
    EXPECT_EQ(parsed["neighbours"].dump(),
              R"([{"address":"198.18.1.2","local_port":3,"system_name":"rb"},{"local_port":4}])");

    // An agent answering on its one address lists no other.
    TAgentRecord agent = DescribedAgent(0xC612000B, "198.18.0.11", "agent");
    agent.Addresses = {V4(0xC612000B)};
    EXPECT_FALSE(nlohmann::json::parse(JsonLine(agent)).contains("addresses"));
}

// One node per device under its first address, one edge per pair whatever table names it and
// from which side, a neighbour that is no device in grey, and names that cannot break the graph.
TEST(DotText, DevicesAndTheirLinks) {
    TAgentRecord ra = DescribedAgent(0xC6120001, "198.18.0.1", "Router A");
    ra.Enterprise = "net-snmp";
    ra.Addresses = {V4(0xC6120001), V4(0xC6120101)};
    ra.Neighbours = {{V4(0xC6120102), "rb", 3}, {V4(0xCB007101), "up\"\\\x1B[2Jlink", 1}};
    ra.ArpNeighbours = {V4(0xC612000B), V4(0xC6120102)};
    TAgentRecord rb = DescribedAgent(0xC6120102, "198.18.1.2", "Router B");
    rb.Details["sys_name"] = "router-b";
    rb.Neighbours = {{V4(0xC6120101), "ra", 2}};  // ra's other address: the same link
    TAgentRecord c1 = DescribedAgent(0xC612000B, "198.18.0.11", "agent");
    c1.Vendor = "Cisco Systems, Inc";
    EXPECT_EQ(DotText({ra, rb, c1}),
              "graph ferlune {\n"
              "  node [shape=box];\n"
              "  \"198.18.0.1\" [label=\"ra\\nnet-snmp\"];\n"
              "  \"198.18.1.2\" [label=\"router-b\"];\n"
              "  \"198.18.0.11\" [label=\"198.18.0.11\\nCisco Systems, Inc\"];\n"
              "  \"198.18.0.1\" -- \"198.18.1.2\";\n"
              "  \"203.0.113.1\" [label=\"up\\\"\\\\ [2Jlink\\n203.0.113.1\", color=grey];\n"
              "  \"198.18.0.1\" -- \"203.0.113.1\";\n"
              "  \"198.18.0.1\" -- \"198.18.0.11\" [style=dashed];\n"
              "}\n");
}

TEST(TableText, AlignedByCharactersOneAgentALine) {
    TAgentRecord first = DescribedAgent(0xC612000D, "198.18.0.13", "Imprimante du caf\xE9");
    first.Mac = "02-00-00-00-00-03";
    first.Vendor = "Société";
    const TAgentRecord second = DescribedAgent(0xC612010B, "198.18.1.11", "ligne 1\r\nligne 2");
    EXPECT_EQ(TableText({first, second}, false),
              "IP address   MAC address (IP ARP)  Vendor   Description\n"
              "198.18.0.13  02-00-00-00-00-03     Société  Imprimante du café\n"
              "198.18.1.11                                 ligne 1  ligne 2\n");
    EXPECT_EQ(TableText({}, true).substr(0, 11), "Adresse IP ");
}

// The makers that SNMP names get a column of their own, only when one is named.
TEST(TableText, AnEnterpriseColumnWhenAnAgentHasOne) {
    TAgentRecord routed = DescribedAgent(0xC612010B, "198.18.1.11", "Routed agent");
    routed.Enterprise = "net-snmp";
    const TAgentRecord other = DescribedAgent(0xC612010C, "198.18.1.12", "Second");
    EXPECT_EQ(TableText({routed, other}, true),
              "Adresse IP   Adresse MAC (IP ARP)  Fabricant  Entreprise  Description\n"
              "198.18.1.11                                   net-snmp    Routed agent\n"
              "198.18.1.12                                               Second\n");
}

// What an agent sends, or a vendor listing holds, may carry terminal controls: the octets 0x81,
// 0x8D, 0x8F, 0x90 and 0x9D of the code page decode to C1 controls, 0x9D to U+009D, which starts
// an operating system command that swallows the rows after it.
TAgentRecord HostileAgent() {
    TAgentRecord agent = DescribedAgent(0xC6120010, "198.18.0.16",
                                        "\x9D"
                                        "8;;x\x07"
                                        "Z\x7F\x81\x1B[2J");
    agent.Vendor =
        "Vendor\xC2\x9B"
        "31m";
    agent.Details["sys_name"] =
        "\x7F\xC2\x9D"
        "0;title\x07";
    return agent;
}

TEST(TableText, NoControlOfAnAgentOrAVendorReachesTheTerminal) {
    const TAgentRecord quiet = DescribedAgent(0xC6120011, "198.18.0.17", "after");
    EXPECT_EQ(TableText({HostileAgent(), quiet}, false),
              "IP address   MAC address (IP ARP)  Vendor      Description\n"
              "198.18.0.16                        Vendor 31m   8;;x Z   [2J\n"
              "198.18.0.17                                    after\n");
}

TEST(JsonLine, DeleteAndC1ControlsAreEscaped) {
    const TAgentRecord agent = HostileAgent();
    const std::string line = JsonLine(agent);
    EXPECT_EQ(line, R"({"ip":"198.18.0.16","vendor":"Vendor\u009b31m",)"
                    R"("description":"\u009d8;;x\u0007Z\u007f\u0081\u001b[2J",)"
                    R"("description_hex":"9d383b3b78075a7f811b5b324a","versions":["1"],)"
                    R"("community":"merlak","sys_name":"\u007f\u009d0;title\u0007"})");
    // Still the same JSON.
    const auto parsed = nlohmann::json::parse(line);
    EXPECT_EQ(parsed["description"],
              "\xC2\x9D"
              "8;;x\x07Z\x7F\xC2\x81\x1B[2J");
    EXPECT_EQ(parsed["vendor"], agent.Vendor);
    EXPECT_EQ(parsed["sys_name"], agent.Details.at("sys_name"));
}

TEST(CsvText, TheWindowsExportOfTheSameRows) {
    TAgentRecord agent = DescribedAgent(0xC612000E, "198.18.0.14", "=Onduleur.salle B");
    agent.Mac = "02-00-00-00-00-04";
    TAgentRecord quoted = DescribedAgent(0xC612000C, "198.18.0.12", "Switch \"Nord\"; baie 2");
    EXPECT_EQ(CsvText({quoted, agent}, true),
              "\"Adresse IP\";\"Adresse MAC (IP ARP)\";Description\r\n"
              "\"198.18.0.12\";\"\";\"Switch \"\"Nord\"\"; baie 2\"\r\n"
              "\"198.18.0.14\";\"02-00-00-00-00-04\";'=Onduleur.salle B\r\n");
    // The export keeps an agent's octets as they came.
    EXPECT_EQ(CsvText({HostileAgent()}, false).substr(CsvText({}, false).size()),
              "\"198.18.0.16\";\"\";\"\x9D"
              "8;;x\x07Z\x7F\x81\x1B[2J\"\r\n");
}

TEST(SortedByAddress, NumericNotTextual) {
    const auto sorted = SortedByAddress({DescribedAgent(0xC612000B, "198.18.0.11", "b"),
                                         DescribedAgent(0xC6120002, "198.18.0.2", "a"),
                                         DescribedAgent(0xC612010B, "198.18.1.11", "c")});
    EXPECT_EQ(sorted[0].Ip, "198.18.0.2");
    EXPECT_EQ(sorted[1].Ip, "198.18.0.11");
    EXPECT_EQ(sorted[2].Ip, "198.18.1.11");
}

// The maker of an agent: its sysObjectID's enterprise, else its engine ID's.
TEST(EnterpriseNumber, TheObjectIdsElseTheEngineIds) {
    TAgentRecord agent;
    EXPECT_FALSE(EnterpriseNumber(agent).has_value());
    agent.EngineID = std::string("\x80\x00\x1F\x88\x03\x02\x00\x00\x00\x00\x08", 11);
    EXPECT_EQ(EnterpriseNumber(agent), 8072U);
    agent.Details["sys_object_id"] = "1.3.6.1.4.1.9.1.516";
    EXPECT_EQ(EnterpriseNumber(agent), 9U);
    agent.Details["sys_object_id"] = "1.3.6.1.2.1.1";  // not under enterprises
    EXPECT_EQ(EnterpriseNumber(agent), 8072U);
    agent.EngineID = std::string("\x80\x00\x1F", 3);  // too short to say
    EXPECT_FALSE(EnterpriseNumber(agent).has_value());
}

}  // namespace
