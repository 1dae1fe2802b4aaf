// Crawls of the simulated network (simulated_network.h): which addresses the tables of the agents
// found lead to, in which round, how each agent was found, and what never leaves the scope.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "scan/address_text.h"
#include "scan/scan_engine.h"
#include "tests/scan/agent_fixture.h"
#include "tests/scan/simulated_network.h"

namespace {

using TObjects = TSimulatedNetwork::TObjects;

constexpr std::uint32_t Ip(std::uint32_t a, std::uint32_t b, std::uint32_t c, std::uint32_t d) {
    return a << 24 | b << 16 | c << 8 | d;
}

const std::uint32_t kRouter1 = Ip(198, 18, 0, 1);
const std::uint32_t kRouter1Inside = Ip(198, 18, 1, 1);
const std::uint32_t kRouter2 = Ip(198, 18, 1, 2);
const std::uint32_t kRouter2Inside = Ip(198, 18, 2, 1);
const std::uint32_t kArpAgent = Ip(198, 18, 0, 11);
const std::uint32_t kQuietAgent = Ip(198, 18, 1, 20);  // in no table: found by the sweep only
const std::uint32_t kFarAgent = Ip(198, 18, 2, 30);    // behind both routers
const std::uint32_t kUpstream = Ip(203, 0, 113, 1);    // a public next hop

std::string Dotted(std::uint32_t address) {
    return AddressText(address);
}

THostAddress Ip6(const char* text) {
    return *THostAddress::Parse(text);
}

TObjects Router1() {
    TObjects objects;
    AddObjectIdRow(objects, "1.3.6.1.4.1.8072.3.2.10");
    AddArpRow(objects, kArpAgent);
    AddArpRow(objects, Ip(198, 18, 0, 99));  // nobody answers there
    AddArpRow(objects, Ip(203, 0, 113, 7));  // outside the scope
    AddLldpRows(objects, 3, kRouter2, "r2");
    AddRouteRow(objects, 0, 0, kUpstream);
    AddRouteRow(objects, Ip(198, 18, 0, 0), 24, 0);
    AddRouteRow(objects, Ip(198, 18, 1, 0), 24, 0);
    AddRouteRow(objects, Ip(198, 18, 2, 0), 24, kRouter2);
    AddRouteRow(objects, Ip(198, 16, 0, 0), 16, 0);  // larger than the sweep allows
    AddOwnAddressRow(objects, kRouter1);
    AddOwnAddressRow(objects, kRouter1Inside);
    AddOwnAddressRow(objects, Ip(127, 0, 0, 1));
    return objects;
}

// Router 2 has only the older route table.
TObjects Router2() {
    TObjects objects;
    AddIpRouteRows(objects, Ip(198, 18, 1, 0), 24, 0);
    AddIpRouteRows(objects, Ip(198, 18, 2, 0), 24, 0);
    AddOwnAddressRow(objects, kRouter2);
    AddOwnAddressRow(objects, kRouter2Inside);
    return objects;
}

// Router 1 at 198.18.0.1, known as a target, with an agent of its own segment in its ARP table;
// router 2 behind it, named by its LLDP and its routes; an agent that talked to nobody on router
// 1's inner network, and one behind router 2.
TSimulatedNetwork TestNetwork() {
    TSimulatedNetwork network;
    network.AddAgent(kRouter1, {.Description = "router 1", .Objects = Router1()});
    network.AddAgent(kRouter1Inside, {.Description = "router 1", .Objects = Router1()});
    network.AddAgent(kRouter2, {.Description = "router 2", .Objects = Router2()});
    network.AddAgent(kRouter2Inside, {.Description = "router 2", .Objects = Router2()});
    network.AddAgent(kArpAgent, {.Description = "agent"});
    network.AddAgent(kQuietAgent, {.Description = "quiet agent"});
    network.AddAgent(kFarAgent, {.Description = "far agent"});
    return network;
}

// The addresses as the records hold them.
std::set<THostAddress> Addresses(std::initializer_list<std::uint32_t> values) {
    std::set<THostAddress> addresses;
    for (const std::uint32_t value : values) {
        addresses.insert(THostAddress::Ipv4(value));
    }
    return addresses;
}

// Unicast targets, but those named as broadcasts.
TScanPlan CrawlPlan(std::vector<std::pair<std::uint32_t, bool>> addresses, int rounds = 4,
                    std::vector<TAddressBlock> scope = {{V4(Ip(198, 18, 0, 0)), 15}}) {
    TScanPlan plan;
    for (const auto& [address, broadcast] : addresses) {
        plan.Targets.push_back(
            {THostAddress::Ipv4(address), broadcast ? TDelivery::Broadcast : TDelivery::Unicast});
    }
    plan.Communities = {"merlak"};
    plan.Rate = 100000;
    plan.WaitMs = 1000;
    plan.Crawl.emplace();
    plan.Crawl->Scope = std::move(scope);
    plan.Crawl->Rounds = rounds;
    return plan;
}

class TDevices : public TScanEvents {
  public:
    void AgentKnown(const TAgentRecord& agent) override { Records.push_back(agent); }
    void SendFailed(const TSendFailure&) override {}
    void Progress(const TScanProgress&) override {}
    bool StopRequested() override { return false; }
    void MacLookupFailed(const std::string&) override {}

    // "address: found_by", in ascending address order.
    std::vector<std::string> FoundBy() const {
        std::map<THostAddress, std::string> found;
        for (const TAgentRecord& record : Records) {
            found[record.Address] = record.Ip + ": " + record.FoundBy;
        }
        std::vector<std::string> lines;
        for (const auto& [address, line] : found) {
            lines.push_back(line);
        }
        return lines;
    }

    const TAgentRecord& Of(const THostAddress& address) const {
        return *std::find_if(Records.begin(), Records.end(),
                             [&address](const auto& record) { return record.Address == address; });
    }
    const TAgentRecord& Of(std::uint32_t address) const { return Of(THostAddress::Ipv4(address)); }

    std::vector<TAgentRecord> Records;
};

TDevices Crawl(TSimulatedNetwork& network, const TScanPlan& plan) {
    TDevices devices;
    TScanListings listings;
    TScanEngine(
        network, network, [](const THostAddress&) { return TNeighbourLookup{}; }, listings)
        .Run(plan, devices);
    return devices;
}

std::set<THostAddress> Asked(const TSimulatedNetwork& network) {
    std::set<THostAddress> asked;
    for (const TSimulatedNetwork::TSent& sent : network.Sent()) {
        asked.insert(sent.Address);
    }
    return asked;
}

}  // namespace

TEST(SimulatedCrawl, FindsEveryAgentOfEverySubnetFromOneRouterEachDeviceOnce) {
    TSimulatedNetwork network = TestNetwork();
    const TDevices devices = Crawl(network, CrawlPlan({{kRouter1, false}}));

    EXPECT_EQ(devices.FoundBy(), (std::vector<std::string>{
                                     "198.18.0.1: target",
                                     "198.18.0.11: arp of 198.18.0.1",
                                     "198.18.1.2: lldp of 198.18.0.1",
                                     "198.18.1.20: connected network of 198.18.0.1",
                                     "198.18.2.30: connected network of 198.18.1.2",
                                 }));
    const TAgentRecord& router1 = devices.Of(kRouter1);
    EXPECT_EQ(router1.Addresses, Addresses({kRouter1, kRouter1Inside}));
    EXPECT_EQ(router1.Neighbours,
              (std::vector<TLldpNeighbour>{{THostAddress::Ipv4(kRouter2), "r2", 3}}));
    EXPECT_EQ(router1.Details.at("sys_object_id"), "1.3.6.1.4.1.8072.3.2.10");
    EXPECT_TRUE(router1.ArpNeighbours.contains(THostAddress::Ipv4(kArpAgent)));
    EXPECT_EQ(devices.Of(kRouter2).Addresses, Addresses({kRouter2, kRouter2Inside}));

    // A device's other addresses, the loopback and whatever lies outside the scope are never
    // asked; the sweeps leave out the networks' own network and broadcast addresses.
    const std::set<THostAddress> asked = Asked(network);
    for (const std::uint32_t address :
         {kRouter1Inside, kRouter2Inside, kUpstream, Ip(203, 0, 113, 7), Ip(127, 0, 0, 1),
          Ip(198, 18, 1, 0), Ip(198, 18, 1, 255), Ip(198, 16, 0, 5)}) {
        EXPECT_FALSE(asked.contains(V4(address))) << Dotted(address);
    }
    for (const THostAddress& address : asked) {
        EXPECT_TRUE(address.IsIpv4()) << address.Text();
        EXPECT_EQ(address.Ipv4Value() >> 17, Ip(198, 18, 0, 0) >> 17) << address.Text();
    }
}

TEST(SimulatedCrawl, TheScopeAndTheDepthBoundWhatIsAsked) {
    struct TCase {
        const char* Name;
        int Rounds;
        std::vector<TAddressBlock> Scope;
        std::vector<std::string> FoundBy;
    };
    const TCase cases[] = {
        {"one round: the tables are read, nothing learnt is asked",
         1,
         {{V4(Ip(198, 18, 0, 0)), 15}},
         {"198.18.0.1: target"}},
        {"two rounds: not what the second one learns",
         2,
         {{V4(Ip(198, 18, 0, 0)), 15}},
         {"198.18.0.1: target", "198.18.0.11: arp of 198.18.0.1", "198.18.1.2: lldp of 198.18.0.1",
          "198.18.1.20: connected network of 198.18.0.1"}},
        {"router 1's segment only",
         4,
         {{V4(Ip(198, 18, 0, 0)), 24}},
         {"198.18.0.1: target", "198.18.0.11: arp of 198.18.0.1"}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TSimulatedNetwork network = TestNetwork();
        const TDevices devices = Crawl(network, CrawlPlan({{kRouter1, false}}, c.Rounds, c.Scope));
        EXPECT_EQ(devices.FoundBy(), c.FoundBy);
        for (const THostAddress& address : Asked(network)) {
            EXPECT_TRUE(std::any_of(c.Scope.begin(), c.Scope.end(), [&address](const auto& block) {
                return block.Contains(address);
            })) << address.Text();
        }
    }
}

// A router known by its IPv6 address, whose tables name hosts in IPv6 only: global addresses and
// link-local ones of the same hosts, a group, the loopback, the unspecified address, one outside
// the scope. Only the global ones inside the scope are asked, and its own /64 is not swept; the
// link-local ones are still what its record says.
TEST(SimulatedCrawl, OverIpv6OnlyGlobalAddressesInsideTheScopeAreAsked) {
    const THostAddress router = Ip6("fd00:198:18::1");
    TObjects objects;
    AddArpRow(objects, Ip6("fd00:198:18::11"));
    AddArpRow(objects, Ip6("fe80::11"));
    AddArpRow(objects, Ip6("ff02::16"));  // a group, as neighbour caches list them
    AddArpRow(objects, Ip6("::1"));       // as the loopback interface lists it
    AddArpRow(objects, Ip6("fd00:198:19::7"));
    AddLldpRows(objects, 3, Ip6("fd00:198:18:1::2"), "r2");
    AddLldpRows(objects, 4, Ip6("fe80::2"), "r3");
    AddLldpRows(objects, 5, Ip6("::"), "r4");
    AddRouteRow(objects, Ip6("::"), 0, Ip6("fe80::1"));
    AddRouteRow(objects, Ip6("fd00:198:18::"), 64, Ip6("::"));
    AddRouteRow(objects, Ip6("fd00:198:18:2::"), 64, Ip6("fd00:198:18:1::3"));
    TSimulatedNetwork network;
    network.AddAgent(router, {.Description = "router", .Objects = objects});
    for (const char* address : {"fd00:198:18::11", "fe80::11", "fd00:198:18:1::2", "fe80::2",
                                "fe80::1", "fd00:198:18:1::3", "fd00:198:18::5"}) {
        network.AddAgent(Ip6(address), {.Description = address});
    }
    // Link-local addresses, groups and the loopback lie inside the scope: they are left out for
    // what they are.
    TScanPlan plan = CrawlPlan(
        {}, 4,
        {{Ip6("fd00:198:18::"), 48}, {Ip6("fe80::"), 10}, {Ip6("ff00::"), 8}, {Ip6("::"), 127}});
    plan.Targets.push_back({router, TDelivery::Unicast, 0, std::nullopt});

    const TDevices devices = Crawl(network, plan);
    EXPECT_EQ(devices.FoundBy(), (std::vector<std::string>{
                                     "fd00:198:18::1: target",
                                     "fd00:198:18::11: arp of fd00:198:18::1",
                                     "fd00:198:18:1::2: lldp of fd00:198:18::1",
                                     "fd00:198:18:1::3: route of fd00:198:18::1",
                                 }));
    EXPECT_EQ(Asked(network),
              (std::set<THostAddress>{router, Ip6("fd00:198:18::11"), Ip6("fd00:198:18:1::2"),
                                      Ip6("fd00:198:18:1::3")}));
    const TAgentRecord& record = devices.Of(router);
    EXPECT_TRUE(record.ArpNeighbours.contains(Ip6("fe80::11")));
    EXPECT_EQ(record.Neighbours, (std::vector<TLldpNeighbour>{{Ip6("fd00:198:18:1::2"), "r2", 3},
                                                              {Ip6("fe80::2"), "r3", 4},
                                                              {Ip6("::"), "r4", 5}}));
}

// Both of a router's addresses answer in the first round: one record lists them.
TEST(SimulatedCrawl, ARouterAskedOnTwoAddressesIsOneDevice) {
    TSimulatedNetwork network = TestNetwork();
    const TDevices devices =
        Crawl(network, CrawlPlan({{kRouter1Inside, true}, {kRouter1, false}}, 1));
    ASSERT_EQ(devices.Records.size(), 1u);
    EXPECT_EQ(devices.Records[0].Addresses, Addresses({kRouter1, kRouter1Inside}));
}

// A table of 100,000 rows is read to the walk's row limit, and a round asks no more addresses than
// the plan allows, the addresses learnt before the sweeps.
TEST(SimulatedCrawl, AHugeTableIsReadToItsLimitAndARoundIsBounded) {
    TSimulatedNetwork network;
    TObjects objects;
    for (std::uint32_t host = 0; host < 100000; ++host) {
        AddArpRow(objects, Ip(198, 19, 0, 0) + host);
    }
    AddRouteRow(objects, Ip(198, 18, 1, 0), 24, 0);
    network.AddAgent(kRouter1, {.Description = "router", .Objects = std::move(objects)});
    TScanPlan plan = CrawlPlan({{kRouter1, false}}, 2);
    plan.Crawl->MostAddresses = 300;
    const TDevices devices = Crawl(network, plan);
    ASSERT_EQ(devices.Records.size(), 1u);
    EXPECT_EQ(devices.Records[0].ArpNeighbours.size(), 10000u);
    const std::set<THostAddress> asked = Asked(network);
    EXPECT_EQ(asked.size(), 1u + 300u);
    EXPECT_EQ(*asked.rbegin(), V4(Ip(198, 19, 1, 43)));  // the 300th neighbour, and no sweep
}

// An agent that answers every walk with the identifier it was asked is asked once per table.
TEST(SimulatedCrawl, AnAgentThatLoopsEndsItsWalks) {
    TSimulatedNetwork network;
    network.AddAgent(kRouter1, {.Description = "looping", .Loops = true});
    const TDevices devices = Crawl(network, CrawlPlan({{kRouter1, false}}));
    ASSERT_EQ(devices.Records.size(), 1u);
    EXPECT_LT(network.Sent().size(), 20u);
}
