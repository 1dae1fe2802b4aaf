#include "scan/crawl.h"

#include <algorithm>
#include <functional>
#include <memory>

#include "scan/details_probe.h"
#include "scan/interface_zone.h"
#include "scan/table_rows.h"

namespace {

constexpr std::uint32_t kLoopbackNetwork = 0x7F000000;  // 127.0.0.0/8
constexpr std::uint32_t kLoopbackMask = 0xFF000000;
constexpr std::uint32_t kMulticastMask = 0xF0000000;
constexpr std::uint32_t kMulticastNetwork = 0xE0000000;  // 224.0.0.0/4 and above: not hosts
constexpr std::uint8_t kIpv6Multicast = 0xFF;            // ff00::/8
// From a /31 on, a network has no network or broadcast address to leave out (RFC 3021).
constexpr int kAllHostsPrefix = 31;

// Whether the address names one host elsewhere: not the unspecified address, a loopback one or a
// group.
bool IsHostAddress(const THostAddress& address) {
    if (address.IsIpv4()) {
        const std::uint32_t value = address.Ipv4Value();
        return value != 0 && (value & kLoopbackMask) != kLoopbackNetwork &&
               (value & kMulticastMask) < kMulticastNetwork;
    }
    const THostAddress::TOctets& octets = address.Ipv6Octets();
    // :: and ::1: every octet zero but the last, which is 0 or 1.
    const bool unspecifiedOrLoopback =
        std::all_of(octets.begin(), octets.end() - 1, [](std::uint8_t o) { return o == 0; }) &&
        octets.back() <= 1;
    return !unspecifiedOrLoopback && octets[0] != kIpv6Multicast;
}

using TReadRow = std::function<void(const std::string& oid, const TMIBValue& value)>;

}  // namespace

// The walks of one agent and what they write: into its record, and into the round's findings.
struct TCrawl::TAgentWalks {
    TProbeContext& Context;
    THostAddress Address;
    std::string Community;
    std::int32_t Version;
    TWalkLimits Limits;
    TCrawlFindings& Found;
    std::vector<std::unique_ptr<TWalkRows>> Tables;
    std::map<TLldpKey, std::size_t> NeighbourAt;  // in the record's Neighbours

    TAgentRecord& Record() { return Context.Agent(Address); }
    std::string Way(const char* how) const { return how + ZonedText(Address); }

    TLldpNeighbour& Neighbour(const TLldpKey& key) {
        std::vector<TLldpNeighbour>& neighbours = Record().Neighbours;
        const auto [at, added] = NeighbourAt.try_emplace(key, neighbours.size());
        if (added) {
            neighbours.push_back({std::nullopt, std::string(), key.LocalPort});
        }
        return neighbours[at->second];
    }
};

namespace {

// One column of a table, read row by row; when the agent has no row of it, the same column of
// the older table that replaced it, if any.
class TTableRows : public TWalkRows {
  public:
    TTableRows(TCrawl::TAgentWalks& agent, std::vector<const char*> columns, TReadRow read)
        : FAgent(agent), FColumns(std::move(columns)), FRead(std::move(read)) {}

    void Start() {
        StartWalk(FAgent.Context, FAgent.Address, FAgent.Community, FAgent.Version,
                  FColumns[FColumn], *this, FAgent.Limits);
    }

    void Row(const std::string& oid, const TMIBValue& value) override {
        ++FRows;
        FRead(oid, value);
    }

    void Ended() override {
        if (FRows == 0 && FColumn + 1 < FColumns.size()) {
            ++FColumn;
            Start();
        }
    }

  private:
    TCrawl::TAgentWalks& FAgent;
    std::vector<const char*> FColumns;
    TReadRow FRead;
    std::size_t FColumn = 0;
    std::size_t FRows = 0;
};

void Walk(TCrawl::TAgentWalks& agent, std::vector<const char*> columns, TReadRow read) {
    auto table = std::make_unique<TTableRows>(agent, std::move(columns), std::move(read));
    TTableRows& started = *table;
    agent.Tables.push_back(std::move(table));
    started.Start();
}

void WalkNeighbours(TCrawl::TAgentWalks& agent) {
    Walk(agent, {kIpNetToPhysicalPhysAddress, kIpNetToMediaPhysAddress},
         [&agent](const std::string& oid, const TMIBValue&) {
             if (const auto neighbour = ArpNeighbour(oid)) {
                 agent.Record().ArpNeighbours.insert(*neighbour);
                 agent.Found.Addresses.emplace(*neighbour, agent.Way("arp of "));
             }
         });
}

void WalkLldp(TCrawl::TAgentWalks& agent) {
    Walk(agent, {kLldpRemManAddrIfSubtype}, [&agent](const std::string& oid, const TMIBValue&) {
        if (const auto address = LldpManagementAddress(oid)) {
            agent.Neighbour(address->Key).Address = address->Address;
            agent.Found.Addresses.emplace(address->Address, agent.Way("lldp of "));
        }
    });
    Walk(agent, {kLldpRemSysName}, [&agent](const std::string& oid, const TMIBValue& value) {
        if (const auto key = LldpNeighbourOfName(oid)) {
            agent.Neighbour(*key).SystemName = value.Text;
        }
    });
}

void WalkRoutes(TCrawl::TAgentWalks& agent) {
    auto olderTable = std::make_shared<TIpRouteRows>();
    Walk(agent, {kInetCidrRouteType, kIpCidrRouteType, kIpRouteEntry},
         [&agent, olderTable](const std::string& oid, const TMIBValue& value) {
             std::optional<TRoute> route = RouteOfRow(oid, value);
             if (!route) {
                 route = olderTable->Row(oid, value);
             }
             if (!route) {
                 return;
             }
             if (route->NextHop) {
                 agent.Found.Addresses.emplace(*route->NextHop, agent.Way("route of "));
             }
             if (route->Connected) {
                 agent.Found.Networks.emplace(route->Destination,
                                              agent.Way("connected network of "));
             }
         });
}

void WalkOwnAddresses(TCrawl::TAgentWalks& agent) {
    Walk(agent, {kIpAdEntAddr}, [&agent](const std::string& oid, const TMIBValue&) {
        if (const auto own = OwnAddress(oid); own && IsHostAddress(*own)) {
            agent.Record().Addresses.insert(*own);
            agent.Found.Own.insert(*own);
        }
    });
}

}  // namespace

TCrawl::TCrawl(TCrawlPlan plan) : FPlan(std::move(plan)) {}

TCrawl::~TCrawl() = default;

void TCrawl::Asked(const THostAddress& address) {
    FAsked.insert(address);
}

void TCrawl::Explore(TProbeContext& context, const THostAddress& address,
                     const std::string& community, std::int32_t version) {
    if (!FExplored.insert(address).second) {
        return;
    }
    FFound.Own.insert(address);
    if (FPlan.AskObjectId) {
        context.Ask(
            std::make_unique<TDetailsProbe>(address, community, version, context.NewRequestId(),
                                            std::vector<std::string>{DetailOids().front()}));
    }
    FAgents.push_back(std::make_unique<TAgentWalks>(
        TAgentWalks{context, address, community, version, FPlan.Limits, FFound, {}, {}}));
    TAgentWalks& agent = *FAgents.back();
    WalkNeighbours(agent);
    WalkLldp(agent);
    WalkRoutes(agent);
    WalkOwnAddresses(agent);
}

std::vector<TProbeTarget> TCrawl::NextRound() {
    std::map<THostAddress, std::string> next;
    if (FRound < FPlan.Rounds) {
        const auto add = [&](const THostAddress& address, const std::string& way) {
            if (next.size() < FPlan.MostAddresses && ToAsk(address)) {
                next.emplace(address, way);
            }
        };
        for (const auto& [address, way] : FFound.Addresses) {
            add(address, way);
        }
        for (const auto& [network, way] : FFound.Networks) {
            // Each host is checked against the scope as any address learnt is. An IPv6
            // network, a /64 as a rule, is far beyond any sweep: its hosts come from tables.
            if (!network.Network.IsIpv4() || network.Prefix < FPlan.SweepPrefix) {
                continue;
            }
            const std::uint64_t ends = network.Prefix < kAllHostsPrefix ? 1 : 0;
            for (std::uint64_t host = ends; host + ends < network.Size(); ++host) {
                add(network.At(host), way);
            }
        }
    }
    ++FRound;
    FFound.Addresses.clear();
    FFound.Networks.clear();
    std::vector<TProbeTarget> targets;
    for (auto& [address, way] : next) {
        FAsked.insert(address);
        targets.push_back({address, TDelivery::Unicast, 0, std::move(way)});
    }
    return targets;
}

bool TCrawl::InScope(const THostAddress& address) const {
    return std::any_of(FPlan.Scope.begin(), FPlan.Scope.end(),
                       [address](const TAddressBlock& block) { return block.Contains(address); });
}

// A link-local address that a table gives is one of the agent's link, not of ours, and has no
// zone to be asked in: it is never asked, whatever the scope.
bool TCrawl::ToAsk(const THostAddress& address) const {
    return IsHostAddress(address) && !address.IsLinkLocal() && InScope(address) &&
           !FAsked.contains(address) && !FFound.Own.contains(address);
}
