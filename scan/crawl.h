#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "scan/address_block.h"
#include "scan/probe.h"
#include "scan/table_walk.h"

// What a crawl may ask, and how far it goes.
struct TCrawlPlan {
    std::vector<TAddressBlock> Scope;  // no request leaves it
    int Rounds = 4;                    // the scan's first round included
    int SweepPrefix = 24;              // a connected IPv4 network up to this size is swept
    bool AskObjectId = true;           // false when the scan asks every detail already
    // The most addresses a round asks, whatever the tables say: as many as a /16 sweep.
    std::size_t MostAddresses = 65536;
    TWalkLimits Limits;
};

// What the walks of one round found, each address or network with the first way it was learnt.
struct TCrawlFindings {
    std::map<THostAddress, std::string> Addresses;
    std::map<TAddressBlock, std::string> Networks;  // directly connected to a router
    std::set<THostAddress> Own;                     // addresses of devices that answered
};

// Learns from the tables of every agent that answered a community (its ARP and LLDP neighbours,
// its routes, its own addresses; IPv4 and IPv6) and gives the next round's targets: every address
// learnt inside the scope that was not asked yet, but a link-local one, and every host of the IPv4
// networks that a router is directly connected to, when such a network lies inside the scope and
// is no larger than the plan allows. A device's own addresses are not asked again: it is one
// device.
class TCrawl {
  public:
    explicit TCrawl(TCrawlPlan plan);
    ~TCrawl();
    TCrawl(const TCrawl&) = delete;
    TCrawl& operator=(const TCrawl&) = delete;

    // An address the scan asked by itself.
    void Asked(const THostAddress& address);
    // Walks the tables of the agent at `address` in the community and version it answered,
    // writing into its record what they say; once per agent.
    void Explore(TProbeContext& context, const THostAddress& address, const std::string& community,
                 std::int32_t version);
    // The targets of the next round, in ascending order: the addresses learnt first, then the
    // hosts of connected networks, up to the plan's most. None once the crawl is over.
    std::vector<TProbeTarget> NextRound();

    struct TAgentWalks;

  private:
    bool InScope(const THostAddress& address) const;
    bool ToAsk(const THostAddress& address) const;

    TCrawlPlan FPlan;
    int FRound = 1;
    std::set<THostAddress> FAsked;
    std::set<THostAddress> FExplored;
    TCrawlFindings FFound;
    std::vector<std::unique_ptr<TAgentWalks>> FAgents;  // alive as long as their walks
};
