// The scan loop's logic on a simulated network and clock (simulated_network.h): when a scan ends,
// how unicast waits learn from the round trips, what a broadcast waits for, and which answers
// count. No sockets, no root, no waiting.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "scan/address_text.h"
#include "scan/scan_engine.h"
#include "tests/scan/simulated_network.h"

namespace {

using std::chrono::milliseconds;

constexpr std::uint32_t kSubnet = 0xC6120000;  // 198.18.0.0/24
constexpr std::uint32_t kSubnetBroadcast = kSubnet | 0xFF;

class TRecorder : public TScanEvents {
  public:
    explicit TRecorder(const TSimulatedNetwork& network) : FNetwork(network) {}

    void AgentKnown(const TAgentRecord& agent) override {
        Listed.push_back(agent.Ip + " " + agent.Description->Octets);
        LastListedAt = FNetwork.Elapsed();
    }
    void SendFailed(const TSendFailure&) override {}
    void Progress(const TScanProgress&) override {}
    bool StopRequested() override { return false; }
    void MacLookupFailed(const std::string&) override {}

    std::vector<std::string> Listed;
    milliseconds LastListedAt{0};

  private:
    const TSimulatedNetwork& FNetwork;
};

TScanPlan Plan(std::vector<TScanPlan::TTargetAddress> targets) {
    TScanPlan plan;
    plan.Targets = std::move(targets);
    plan.Communities = {"merlak"};
    plan.Rate = 1000;
    plan.WaitMs = 1000;
    return plan;
}

// Scans `network` and gives what was listed, sorted; `elapsed`: how long the scan took.
std::vector<std::string> Scan(TSimulatedNetwork& network, const TScanPlan& plan,
                              milliseconds* elapsed = nullptr) {
    TRecorder events(network);
    TScanListings listings;
    TScanEngine(
        network, network, [](const THostAddress&) { return TNeighbourLookup{}; }, listings)
        .Run(plan, events);
    if (elapsed != nullptr) {
        *elapsed = network.Elapsed();
    }
    std::sort(events.Listed.begin(), events.Listed.end());
    return events.Listed;
}

std::string Listed(std::uint32_t address, const std::string& description) {
    return AddressText(address) + " " + description;
}

}  // namespace

// A sweep whose agents all answer ends with their last answer, not a whole wait later.
TEST(SimulatedScan, ASweepEndsWhenEveryRequestIsAnswered) {
    TSimulatedNetwork network;
    TScanPlan plan = Plan({});
    std::vector<std::string> expected;
    for (std::uint32_t host = 1; host <= 254; ++host) {
        network.AddAgent(kSubnet + host, {.Description = "agent " + std::to_string(host),
                                          .Delay = milliseconds(200)});
        plan.Targets.push_back({THostAddress::Ipv4(kSubnet + host), TDelivery::Unicast});
        expected.push_back(Listed(kSubnet + host, "agent " + std::to_string(host)));
    }
    std::sort(expected.begin(), expected.end());
    milliseconds elapsed{0};
    EXPECT_EQ(Scan(network, plan, &elapsed), expected);
    EXPECT_EQ(network.Sent().size(), 254U);
    const milliseconds lastSent = network.Sent().back().At;
    EXPECT_LE(elapsed, lastSent + milliseconds(201));
}

// A silent target is asked again after the wait that the answers taught, doubled at each resend,
// and given up after its last one: the scan does not wait the whole wait for it.
TEST(SimulatedScan, SilentTargetsAreAskedAgainAfterTheLearntWaits) {
    TSimulatedNetwork network;
    TScanPlan plan = Plan({});
    plan.Retries = 2;
    for (std::uint32_t host = 1; host <= 10; ++host) {
        network.AddAgent(kSubnet + host, {.Description = "fast", .Delay = milliseconds(2)});
        plan.Targets.push_back({THostAddress::Ipv4(kSubnet + host), TDelivery::Unicast});
    }
    constexpr std::uint32_t kSilent = kSubnet + 99;
    plan.Targets.push_back({THostAddress::Ipv4(kSilent), TDelivery::Unicast});
    milliseconds elapsed{0};
    EXPECT_EQ(Scan(network, plan, &elapsed).size(), 10U);

    std::vector<milliseconds> asked;
    for (const TSimulatedNetwork::TSent& sent : network.Sent()) {
        if (sent.Address == THostAddress::Ipv4(kSilent)) {
            asked.push_back(sent.At);
        }
    }
    ASSERT_EQ(asked.size(), 3U);
    // The shortest unicast wait, then twice, then four times it.
    EXPECT_EQ(asked[1] - asked[0], milliseconds(200));
    EXPECT_EQ(asked[2] - asked[1], milliseconds(400));
    EXPECT_EQ(elapsed, asked[2] + milliseconds(800));
}

// An agent slower than the learnt wait is still listed when its answer comes while its request
// is waited for again.
TEST(SimulatedScan, ASlowAgentAnsweringWhileAskedAgainIsListed) {
    TSimulatedNetwork network;
    TScanPlan plan = Plan({});
    for (std::uint32_t host = 1; host <= 10; ++host) {
        network.AddAgent(kSubnet + host, {.Description = "fast", .Delay = milliseconds(2)});
        plan.Targets.push_back({THostAddress::Ipv4(kSubnet + host), TDelivery::Unicast});
    }
    network.AddAgent(kSubnet + 50, {.Description = "slow", .Delay = milliseconds(500)});
    plan.Targets.push_back({THostAddress::Ipv4(kSubnet + 50), TDelivery::Unicast});
    const std::vector<std::string> listed = Scan(network, plan);
    EXPECT_NE(std::find(listed.begin(), listed.end(), Listed(kSubnet + 50, "slow")), listed.end());
    EXPECT_EQ(listed.size(), 11U);
}

// Slow agents answer a broadcast late: its whole wait is kept, and every agent counts once.
TEST(SimulatedScan, ABroadcastIsWaitedForTheWholeWait) {
    TSimulatedNetwork network;
    network.AddAgent(kSubnet + 1, {.Description = "quick", .Delay = milliseconds(1)});
    network.AddAgent(kSubnet + 2, {.Description = "late", .Delay = milliseconds(950)});
    milliseconds elapsed{0};
    EXPECT_EQ(
        Scan(network, Plan({{THostAddress::Ipv4(kSubnetBroadcast), TDelivery::Broadcast}}),
             &elapsed),
        (std::vector<std::string>{Listed(kSubnet + 1, "quick"), Listed(kSubnet + 2, "late")}));
    EXPECT_EQ(elapsed, milliseconds(1000));
}

// Which answers count: an answer to a request that was sent, from the address asked, in its
// version and community; once.
TEST(SimulatedScan, OnlyAnswersToRequestsSentCount) {
    struct TCase {
        const char* Name;
        std::uint32_t From;
        std::string Octets;
        bool Listed;
    };
    constexpr std::uint32_t kAsked = kSubnet + 7;
    const TCase cases[] = {
        {"the answer", kAsked, SysDescrAnswer("merlak", 0, 0, "asked"), true},
        {"from an address not asked", kSubnet + 8, SysDescrAnswer("merlak", 0, 0, "forged"), false},
        {"in another community", kAsked, SysDescrAnswer("public", 0, 0, "forged"), false},
        {"in another version", kAsked, SysDescrAnswer("merlak", 1, 0, "forged"), false},
        {"to another request-id", kAsked, SysDescrAnswer("merlak", 0, 5, "forged"), false},
        {"not SNMP", kAsked, "\x30\x03\x02\x01", false},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TSimulatedNetwork network;
        const THostAddress from = THostAddress::Ipv4(c.From);
        network.Inject(from, c.Octets, milliseconds(5));
        network.Inject(from, c.Octets, milliseconds(6));  // the same again counts once
        const std::vector<std::string> listed =
            Scan(network, Plan({{THostAddress::Ipv4(kAsked), TDelivery::Unicast}}));
        EXPECT_EQ(listed, c.Listed ? std::vector<std::string>{Listed(kAsked, "asked")}
                                   : std::vector<std::string>{});
    }
}
