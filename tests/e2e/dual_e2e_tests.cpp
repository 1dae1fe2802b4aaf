// The real ferlune-scan in the manager's namespace of the dual-stack test network (netlab.sh up
// <prefix> dual): agents of both families, one of IPv6 alone, a routed IPv6 subnet, a second
// link. What ff02::1 out of every link finds, what unicast and sweeps over IPv6 find, one record
// per device of both families, MACs of IPv6 agents, and bad IPv6 input that sends nothing.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "tests/e2e/marker_check.h"
#include "tests/e2e/scan_command.h"
#include "tests/e2e/test_network.h"
#include "tests/e2e/wire_capture.h"

using namespace std::chrono_literals;
using nlohmann::json;

namespace {

const char* const kScanner = FERLUNE_SCAN;
const char* const kFaultSender = FERLUNE_FAULT_SENDER;
const std::vector<std::string> kEnglish{"LANG=en_US.UTF-8"};
constexpr auto kCaptureTimeout = 5s;
constexpr int kBarragePort = 40161;

TestNetwork* lab = nullptr;

ScanRun scan(const std::vector<std::string>& args) {
    std::vector<std::string> command{kScanner};
    command.insert(command.end(), args.begin(), args.end());
    return runScanner(*lab, command, kEnglish);
}

// The MAC as the scanner shows it: "02-00-00-00-06-11".
std::string shownMac(std::string mac) {
    std::transform(mac.begin(), mac.end(), mac.begin(),
                   [](char c) { return c == ':' ? '-' : static_cast<char>(std::toupper(c)); });
    return mac;
}

// A link-local address of the lab with the zone of the manager's interface on its link.
std::string zoned(const LabHost& host) {
    return host.linkLocal6 + (host.reach == LabHost::Reach::SecondLan ? "%eth1" : "%eth0");
}

// The addresses of a record, its own "ip" first.
std::set<std::string> addressesOf(const json& record) {
    std::set<std::string> addresses{record.at("ip").get<std::string>()};
    if (record.contains("addresses")) {
        for (const json& address : record.at("addresses")) {
            addresses.insert(address.get<std::string>());
        }
    }
    return addresses;
}

// The agents that one request out of each of the manager's links reaches: those of the LAN and
// of the second link, the router's agent included.
std::vector<const LabHost*> agentsOnTheLinks() {
    std::vector<const LabHost*> agents;
    for (const LabHost& host : lab->hosts()) {
        const bool onLink =
            host.reach == LabHost::Reach::Lan || host.reach == LabHost::Reach::SecondLan;
        if (onLink && host.community != "-" && host.netns == lab->netns(host.name)) {
            agents.push_back(&host);
        }
    }
    return agents;
}

TEST(DualLocal, findsTheIpv6OnlyAgentAndListsEveryDualStackAgentOnce) {
    const ScanRun run = scan({"--local", "--format", "json"});
    ASSERT_EQ(run.status, 0) << run.err;
    const std::map<std::string, json> records = recordsByAddress(run.out);
    std::set<std::string> listed;
    for (const LabHost* agent : agentsOnTheLinks()) {
        SCOPED_TRACE(agent->name);
        // An agent of both families is listed under its IPv4 address, with its link-local one.
        const std::string ip = agent->address.empty() ? zoned(*agent) : agent->address;
        const auto found = records.find(ip);
        ASSERT_NE(found, records.end()) << run.out;
        const json& record = found->second;
        EXPECT_EQ(record.at("mac"), shownMac(agent->mac));
        std::set<std::string> expected{ip};
        if (!agent->linkLocal6.empty()) {
            expected.insert(zoned(*agent));
        }
        EXPECT_EQ(addressesOf(record), expected);
        EXPECT_EQ(record.at("found_by"), agent->address.empty() ? "multicast" : "broadcast");
        listed.insert(ip);
    }
    EXPECT_EQ(records.size(), listed.size()) << run.out;
}

// The table and the CSV list IPv4 addresses first, each family in its order.
TEST(DualLocal, tablesIpv6AddressesAfterIpv4Ones) {
    const ScanRun run = scan({"--local", "fd00:198:18:1::12", "198.18.1.11"});
    ASSERT_EQ(run.status, 0) << run.err;
    std::vector<std::string> column;
    std::istringstream lines(run.out);
    std::string line;
    std::getline(lines, line);  // the captions
    while (std::getline(lines, line)) {
        column.push_back(line.substr(0, line.find(' ')));
    }
    EXPECT_EQ(column, (std::vector<std::string>{"198.18.0.1", "198.18.0.11", "198.18.0.12",
                                                "198.18.0.13", "198.18.1.11", "198.18.2.11",
                                                "fd00:198:18:1::12", "fe80::ff:fe00:631%eth0"}))
        << run.out;
}

TEST(DualLocal, sendsToTheAllNodesAddressOutOfEachLink) {
    const ScanRun run = scan({"--dry-run", "-6"});
    ASSERT_EQ(run.status, 0) << run.err;
    std::vector<std::string> destinations;
    std::istringstream lines(run.out);
    for (std::string line; std::getline(lines, line);) {
        destinations.push_back(line.substr(0, line.find(" sysDescr")));
    }
    EXPECT_EQ(destinations, (std::vector<std::string>{
                                "ff02::1%eth0 via " + lab->host("mgr").linkLocal6 + "%eth0",
                                "ff02::1%eth1 via " + lab->host("mgr2").linkLocal6 + "%eth1"}));
}

TEST(DualSweep, aUnicastIpv6SweepFindsTheRoutedAgents) {
    const ScanRun run = scan({"fd00:198:18:1::/120", "--format", "json"});
    ASSERT_EQ(run.status, 0) << run.err;
    const std::map<std::string, json> records = recordsByAddress(run.out);
    std::set<std::string> listed;
    for (const auto& [ip, record] : records) {
        listed.insert(ip);
        EXPECT_EQ(record.at("found_by"), "sweep");
        EXPECT_FALSE(record.contains("mac")) << "a routed agent has no MAC here: " << ip;
    }
    // The router's agent answers from its address on the manager's side, not from the one
    // asked: an answer from an address that was not asked is no answer.
    EXPECT_EQ(listed, (std::set<std::string>{lab->host("r1").address6, lab->host("r2").address6}));
}

TEST(DualProbes, detailsAndEngineDiscoveryOverIpv6) {
    const LabHost& d2 = lab->host("d2");
    const LabHost& r2 = lab->host("r2");
    const ScanRun run = scan({"-d", "--v3", "--format", "json", d2.address6, r2.address6});
    ASSERT_EQ(run.status, 0) << run.err;
    const std::map<std::string, json> records = recordsByAddress(run.out);
    ASSERT_EQ(records.size(), 2U) << run.out;
    for (const LabHost* agent : {&d2, &r2}) {
        SCOPED_TRACE(agent->name);
        const json& record = records.at(agent->address6);
        EXPECT_EQ(record.at("sys_name"), agent->name);
        EXPECT_EQ(record.at("versions"), json({"1", "3"}));
        EXPECT_TRUE(record.contains("engine_id"));
    }
    EXPECT_EQ(records.at(d2.address6).at("engine_id"), "80001f88046665726c756e652d6432");
}

// runScanner empties the manager's neighbour table first: each MAC comes from the scanner's own
// neighbour discovery, for global and link-local addresses alike.
TEST(DualMacs, ofIpv6AgentsWithAColdNeighbourTable) {
    const LabHost& d1 = lab->host("d1");
    const LabHost& v6 = lab->host("v6");
    const LabHost& l1 = lab->host("l1");
    const ScanRun run = scan({"-6", "--format", "json", d1.address6, v6.address6, zoned(l1)});
    ASSERT_EQ(run.status, 0) << run.err;
    const std::map<std::string, json> records = recordsByAddress(run.out);
    ASSERT_EQ(records.size(), 3U) << run.out;
    EXPECT_EQ(records.at(d1.address6).at("mac"), shownMac(d1.mac));
    EXPECT_EQ(records.at(v6.address6).at("mac"), shownMac(v6.mac));
    EXPECT_EQ(records.at(zoned(l1)).at("mac"), shownMac(l1.mac));
}

// From the router's agent alone, over IPv6: its neighbour table and LLDP lead to the routed
// agents; the link-local neighbours it lists are not asked, having no zone of the manager's.
TEST(DualCrawl, overIpv6FindsTheRoutedAgentsFromTheRoutersTables) {
    const LabHost& router = lab->host("rt");
    const ScanRun run = scan({"-6", "--crawl", "--format", "json", router.address6});
    ASSERT_EQ(run.status, 0) << run.err;
    const std::map<std::string, json> records = recordsByAddress(run.out);
    std::map<std::string, std::string> foundBy;
    for (const auto& [ip, record] : records) {
        foundBy[ip] = record.at("found_by").get<std::string>();
    }
    const std::string of = " of " + router.address6;
    const auto learnt = [&](const std::string& way) {
        return way == "arp" + of || way == "lldp" + of;
    };
    ASSERT_EQ(foundBy.size(), 3U) << run.out;
    EXPECT_EQ(foundBy[router.address6], "target");
    EXPECT_TRUE(learnt(foundBy[lab->host("r1").address6])) << run.out;
    EXPECT_TRUE(learnt(foundBy[lab->host("r2").address6])) << run.out;
    const json& routerRecord = records.at(router.address6);
    ASSERT_TRUE(routerRecord.contains("neighbours")) << routerRecord;
    EXPECT_EQ(routerRecord.at("neighbours").front().at("address"), lab->host("r1").address6);
}

TEST(DualBadInput, exitsTwoWithOneLine_andSendsNothing) {
    if (!WireCapture::available()) {
        GTEST_SKIP() << "tcpdump is not installed (Debian package tcpdump)";
    }
    const std::vector<std::vector<std::string>> commandLines = {
        {"fd00:198:18::11", "fd00::g"},
        {"fd00:198:18::/111"},
        {"fd00:198:18::/129"},
        {"fe80::ff:fe00:611"},
        {"fd00:198:18::11", "fe80::ff:fe00:611%eth9"},
        {"ff02::1"},
        {"ff05::1%eth0"},
        {"-4", "fd00:198:18::11"},
        {"-6", "198.18.0.11"},
        {"--crawl", "--scope", "fd00::/130", "fd00:198:18::1"},
    };
    // The first UDP frame on the manager's link must be the marker sent after the bad runs.
    WireCapture capture(lab->netns("mgr"), "udp", 1);
    for (const std::vector<std::string>& args : commandLines) {
        SCOPED_TRACE(joined(args));
        const ScanRun run = scan(args);
        expectRefused(run);
    }
    const LabHost& marker = lab->host("d1");
    scan({"--retries", "0", "--wait", "0", marker.address});
    expectMarkerFirst(capture, marker.address);
}

// A sweep of the LAN over IPv6 while one routed host sends malformed, oversize and bindingless
// datagrams to the scanner's port, and another well-formed replies that nobody asked for.
TEST(DualBarrage, garbageOverIpv6DuringASweep_losesNoAgent) {
    if (!WireCapture::available()) {
        GTEST_SKIP() << "tcpdump is not installed (Debian package tcpdump)";
    }
    const PinnedEphemeralPort pinned(*lab, kBarragePort);
    const LabHost& manager = lab->host("mgr");
    std::vector<std::unique_ptr<BackgroundProgram>> barrage;
    for (const auto& [name, kind] : {std::pair("r1", "hostile"), std::pair("r2", "replies")}) {
        const LabHost& sender = lab->host(name);
        WireCapture arrival(manager.netns, "udp and src host " + sender.address6, 1);
        barrage.push_back(std::make_unique<BackgroundProgram>(std::vector<std::string>{
            "ip", "netns", "exec", sender.netns, kFaultSender, manager.address6,
            std::to_string(kBarragePort), "--kind", kind, "--count", "20000", "--seconds", "20"}));
        ASSERT_EQ(arrival.frames(kCaptureTimeout).size(), 1U) << name << "'s barrage is not on";
    }
    const ScanRun run = scan({"-6", "fd00:198:18::/120", "--format", "json"});
    for (const auto& sender : barrage) {
        EXPECT_FALSE(sender->finished()) << "the barrage ended before the sweep did";
    }
    barrage.clear();

    ASSERT_EQ(run.status, 0) << run.err;
    std::set<std::string> listed;
    for (const auto& [ip, record] : recordsByAddress(run.out)) {
        listed.insert(ip);
    }
    std::set<std::string> expected;
    for (const LabHost* agent : agentsOnTheLinks()) {
        if (agent->reach == LabHost::Reach::Lan && !agent->address6.empty()) {
            expected.insert(agent->address6);
        }
    }
    EXPECT_EQ(listed, expected);
}

}  // namespace

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    const std::unique_ptr<TestNetwork> network = labOrSkip({"dual"});
    lab = network.get();
    return RUN_ALL_TESTS();
}
