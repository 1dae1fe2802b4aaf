// The real ferlune-scan --crawl in the manager's namespace of the crawl's test network
// (netlab.sh up <prefix> crawl): two routers with agents and LLDP, three subnets, agents that
// never talked, and agents whose tables loop, run to 100,000 rows or point outside the scope.
// What the crawl lists, how it found each agent, and what it sends on the wire.
#include <arpa/inet.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <vector>

#include "tests/e2e/scan_command.h"
#include "tests/e2e/test_network.h"
#include "tests/e2e/wire_capture.h"

using namespace std::chrono_literals;
using nlohmann::json;

namespace {

const char* const kScanner = FERLUNE_SCAN;
const char* const kTableAgent = FERLUNE_TABLE_AGENT;
const char* const kDot = "/usr/bin/dot";
const std::vector<std::string> kEnglish{"LANG=en_US.UTF-8"};
constexpr char kScope[] = "198.18.0.0/22";
constexpr auto kCaptureTimeout = 5s;

TestNetwork* lab = nullptr;

ScanRun scan(const std::vector<std::string>& args) {
    std::vector<std::string> command{kScanner};
    command.insert(command.end(), args.begin(), args.end());
    return runScanner(*lab, command, kEnglish);
}

std::string address(const std::string& host) {
    return lab->host(host).address;
}

// Every agent of the network, routers included.
std::set<std::string> agentAddresses() {
    std::set<std::string> addresses;
    for (const LabHost& host : lab->hosts()) {
        if (host.community != "-" && host.netns == lab->netns(host.name)) {
            addresses.insert(host.address);
        }
    }
    return addresses;
}

std::set<std::string> keys(const std::map<std::string, json>& records) {
    std::set<std::string> found;
    for (const auto& [ip, record] : records) {
        found.insert(ip);
    }
    return found;
}

std::string dotted(std::uint32_t value) {
    in_addr address{htonl(value)};
    char text[INET_ADDRSTRLEN];
    return inet_ntop(AF_INET, &address, text, sizeof text);
}

// The first UDP datagram to port 161 that left the manager for anywhere outside `scope` but the
// limited broadcast, from the start of `crawl`: the marker sent after it (outside the scope, in
// the lab's block) when the crawl sent none.
const std::string kMarker = "198.18.9.9";
std::uint32_t firstOutside(const std::string& scope, const std::function<void()>& crawl) {
    WireCapture capture(
        lab->netns("mgr"),
        "udp dst port 161 and not dst net " + scope + " and not dst host 255.255.255.255", 1);
    crawl();
    scan({"--retries", "0", "--wait", "0", kMarker});
    const std::vector<Frame> frames = capture.frames(kCaptureTimeout);
    return frames.empty() ? 0 : udpDestination(frames.front()).address;
}

}  // namespace

// From the manager, with no target but the default broadcast: every agent of every subnet, each
// router once with all its addresses, the LLDP neighbours, and not one datagram out of the scope.
TEST(Crawl, listsEveryAgentOfEverySubnet_andSendsNothingOutsideTheScope) {
    if (!WireCapture::available()) {
        GTEST_SKIP() << "tcpdump is not installed (Debian package tcpdump)";
    }
    ScanRun run;
    const std::uint32_t outside = firstOutside(kScope, [&] {
        run = scan({"--crawl", "--scope", kScope, "--format", "json"});
    });
    EXPECT_EQ(dotted(outside), kMarker);
    ASSERT_EQ(run.status, 0) << run.err;
    const std::map<std::string, json> records = recordsByAddress(run.out);
    EXPECT_EQ(keys(records), agentAddresses());

    const std::string ra = address("ra");
    const std::string rb = address("rb");
    EXPECT_EQ(records.at(ra)["found_by"], "broadcast");
    EXPECT_EQ(records.at(address("c1"))["found_by"], "broadcast");
    EXPECT_EQ(records.at(address("c2"))["found_by"], "connected network of " + ra);
    EXPECT_EQ(records.at(address("c3"))["found_by"], "connected network of " + rb);
    // Learnt from a router's tables, whichever of them answered first.
    for (const auto& [host, router] : {std::pair{"rb", ra}, std::pair{"c4", rb}}) {
        const std::string foundBy = records.at(address(host))["found_by"];
        EXPECT_TRUE(foundBy.ends_with(" of " + router)) << host << ": " << foundBy;
        EXPECT_FALSE(foundBy.starts_with("connected")) << host << ": " << foundBy;
    }
    EXPECT_EQ(records.at(ra)["addresses"], json({ra, address("ra2")}));
    EXPECT_EQ(records.at(rb)["addresses"], json({rb, address("rb2")}));
    EXPECT_EQ(records.at(ra)["neighbours"],
              json::parse(R"([{"address":")" + address("c1") +
                          R"(","system_name":"c1","local_port":2},{"address":")" + rb +
                          R"(","system_name":"rb","local_port":3}])"));
    EXPECT_EQ(records.at(rb)["neighbours"].size(), 2U);
    // What lies outside the scope is listed where it was learnt, never asked.
    EXPECT_EQ(records.at(address("ho"))["neighbours"][0]["address"], "198.19.9.9");
    for (const auto& [ip, record] : records) {
        EXPECT_EQ(record["enterprise"], "net-snmp") << ip;
    }
}

// Without --scope the crawl keeps to the private blocks and to the subnet of the broadcast's
// link: the routers' other subnets, public test addresses here, are never asked.
TEST(Crawl, withoutScope_staysOnTheBroadcastsSubnet) {
    if (!WireCapture::available()) {
        GTEST_SKIP() << "tcpdump is not installed (Debian package tcpdump)";
    }
    ScanRun run;
    const std::uint32_t outside = firstOutside("198.18.0.0/24", [&] {
        run = scan({"--crawl", "--format", "json"});
    });
    EXPECT_EQ(dotted(outside), kMarker);
    ASSERT_EQ(run.status, 0) << run.err;
    std::set<std::string> lan;
    for (const std::string& ip : agentAddresses()) {
        if (addressValue(ip) >> 8 == addressValue(address("mgr")) >> 8) {
            lan.insert(ip);
        }
    }
    EXPECT_EQ(keys(recordsByAddress(run.out)), lan);
}

// The graph renders with Graphviz, the routers linked as LLDP says, the quiet agents as their
// routers' ARP tables say.
TEST(Crawl, dotOutputRenders) {
    if (!std::filesystem::exists(kDot)) {
        GTEST_SKIP() << "dot is not installed (Debian package graphviz)";
    }
    const ScanRun run = scan({"--crawl", "--scope", kScope, "--format", "dot"});
    ASSERT_EQ(run.status, 0) << run.err;
    // An edge of an undirected graph, written either way round.
    const auto linked = [&run](const std::string& a, const std::string& b, const std::string& end) {
        const auto edge = [&](const std::string& from, const std::string& to) {
            return "\"" + address(from) + "\" -- \"" + address(to) + "\"" + end;
        };
        return run.out.find(edge(a, b)) != std::string::npos ||
               run.out.find(edge(b, a)) != std::string::npos;
    };
    EXPECT_TRUE(linked("ra", "rb", ";")) << run.out;
    EXPECT_TRUE(linked("ra", "c2", " [style=dashed];")) << run.out;
    const std::filesystem::path folder = std::filesystem::temp_directory_path();
    const std::string graph = folder / ("ferlune-crawl-" + lab->prefix() + ".dot");
    const std::string picture = folder / ("ferlune-crawl-" + lab->prefix() + ".svg");
    std::ofstream(graph) << run.out;
    EXPECT_EQ(TestNetwork::run({kDot, "-Tsvg", graph, "-o", picture}), 0);
    std::ifstream svg(picture);
    const std::string drawn{std::istreambuf_iterator<char>(svg), std::istreambuf_iterator<char>()};
    EXPECT_NE(drawn.find(">rb<"), std::string::npos);
    std::filesystem::remove(graph);
    std::filesystem::remove(picture);
}

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    const std::unique_ptr<TestNetwork> network = labOrSkip({"crawl", kTableAgent});
    lab = network.get();
    return RUN_ALL_TESTS();
}
