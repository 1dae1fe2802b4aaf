#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "discovery/agent_reply.h"
#include "discovery/host_address.h"

// A neighbour that an agent's LLDP tables name.
struct TLldpNeighbour {
    std::optional<THostAddress> Address;  // its management address; none when it gave none
    std::string SystemName;               // empty when it gave none
    std::uint32_t LocalPort = 0;          // the agent's port it was heard on
    bool operator==(const TLldpNeighbour&) const = default;
};

// What the probes learnt of one agent, merged under its address.
struct TAgentRecord {
    THostAddress Address;
    std::string Ip;             // dotted decimal, or IPv6's text with the zone of a link-local one
    std::string Mac;            // as the window shows it (00-1A-2B-3C-4D-5E); empty when unknown
    std::string Vendor;         // the MAC's registered organisation; empty when unknown
    std::uint32_t MacLink = 0;  // the local interface the MAC was seen on; 0 when unknown
    // The organisation of the enterprise number in its sysObjectID, else in its engine ID;
    // empty when unknown.
    std::string Enterprise;
    std::optional<TAgentDescription> Description;  // from the first sysDescr answer
    std::set<std::string> Versions;                // "1", "2c", "3": those that answered
    std::string Community;                         // the first community that was answered
    std::map<std::string, std::string> Details;    // UTF-8 values by field name
    std::optional<std::string> EngineID;           // octets of the SNMPv3 engine ID
    std::optional<std::int32_t> EngineBoots;       // none: outside 0..2^31-1
    std::optional<std::int32_t> EngineTime;        // none: outside 0..2^31-1
    std::optional<double> RttMs;                   // from the request to the first answer
    // How it was first learnt: "broadcast", "sweep", "target", "arp of 198.18.0.1", "lldp of
    // ...", "route of ...", "connected network of ...".
    std::string FoundBy;
    std::set<THostAddress> Addresses;        // its own, from its address table (a crawl's)
    std::vector<TLldpNeighbour> Neighbours;  // its LLDP neighbours (a crawl's)
    std::set<THostAddress> ArpNeighbours;    // the addresses of its ARP table (a crawl's)
};

// The names of the version-1 and version-2c wire values.
std::string VersionName(std::int32_t wireVersion);

// The enterprise number that names the agent's maker: its sysObjectID's (a detail), else its
// engine ID's; none when it has neither.
std::optional<std::uint32_t> EnterpriseNumber(const TAgentRecord& agent);
