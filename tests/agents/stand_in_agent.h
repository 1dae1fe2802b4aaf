#pragma once

#include <chrono>
#include <cstdint>
#include <map>
#include <optional>
#include <string>

#include "discovery/host_address.h"
#include "snmp/oid_order.h"
#include "snmp/snmp_info.h"

struct TOidOrder {
    bool operator()(const std::string& a, const std::string& b) const {
        return CompareOids(a, b) < 0;
    }
};
using TStandInObjects = std::map<std::string, TMIBValue, TOidOrder>;

// An agent reduced to what scans and walks ask: its description, its objects, its community.
struct TStandInAgent {
    std::string Description;
    std::chrono::milliseconds Delay{1};  // before its answers arrive, where the network says
    std::string Community = "merlak";
    TStandInObjects Objects{};  // what GetRequest, GetNext and GetBulk read
    bool Loops = false;         // answers a GetNext or GetBulk with the identifier it was asked
};

// Rows of the tables that a crawl reads, in the agent's objects, an IPv4 address also given as its
// host-order value.
// Its sysObjectID.
void AddObjectIdRow(TStandInObjects& objects, const std::string& objectId);
// A neighbour of its ARP table (ipNetToPhysicalTable, interface 2).
void AddArpRow(TStandInObjects& objects, const THostAddress& neighbour);
inline void AddArpRow(TStandInObjects& objects, std::uint32_t neighbour) {
    AddArpRow(objects, THostAddress::Ipv4(neighbour));
}
// One of its own addresses (ipAddrTable).
void AddOwnAddressRow(TStandInObjects& objects, std::uint32_t address);
// A route of inetCidrRouteTable: a network of its own when `nextHop` is 0.0.0.0 or ::, else
// through it.
void AddRouteRow(TStandInObjects& objects, const THostAddress& destination, int prefix,
                 const THostAddress& nextHop);
inline void AddRouteRow(TStandInObjects& objects, std::uint32_t destination, int prefix,
                        std::uint32_t nextHop) {
    AddRouteRow(objects, THostAddress::Ipv4(destination), prefix, THostAddress::Ipv4(nextHop));
}
// The same IPv4 route in ipRouteTable, the older table that some agents have instead.
void AddIpRouteRows(TStandInObjects& objects, std::uint32_t destination, int prefix,
                    std::uint32_t nextHop);
// An LLDP neighbour heard on `port`: its management address and its system name.
void AddLldpRows(TStandInObjects& objects, std::uint32_t port, const THostAddress& address,
                 const std::string& name);
inline void AddLldpRows(TStandInObjects& objects, std::uint32_t port, std::uint32_t address,
                        const std::string& name) {
    AddLldpRows(objects, port, THostAddress::Ipv4(address), name);
}

// A version 1 GetResponse to request-id `requestID` carrying sysDescr `description`.
std::string SysDescrAnswer(const std::string& community, std::int32_t version,
                           std::int32_t requestID, const std::string& description);

// The agent's answer to the datagram `request`: sysDescr to a GetRequest for it, its objects to
// another GetRequest, the objects after the one named to GetNext and GetBulk. None for another
// community or another request.
std::optional<std::string> StandInAnswer(const TStandInAgent& agent, const std::string& request);
