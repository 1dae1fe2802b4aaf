#pragma once

// What the rows of an agent's tables say of the network around it, read from the identifiers and
// values that a walk gives: the neighbours of its ARP table, its LLDP neighbours, its routes and
// its own addresses, IPv4 or IPv6 where the table holds both. A row that does not read as it
// should (an address of the wrong length in an index, a family the table cannot hold or that is
// not read, an arc beyond an octet) says nothing.

#include <cstdint>
#include <map>
#include <optional>
#include <string>

#include "discovery/host_address.h"
#include "scan/address_block.h"
#include "snmp/snmp_info.h"

// The columns walked, under which each row's index carries what is read.
inline constexpr char kIpNetToPhysicalPhysAddress[] = "1.3.6.1.2.1.4.35.1.4";
inline constexpr char kIpNetToMediaPhysAddress[] = "1.3.6.1.2.1.4.22.1.2";
inline constexpr char kLldpRemManAddrIfSubtype[] = "1.0.8802.1.1.2.1.4.2.1.3";
inline constexpr char kLldpRemSysName[] = "1.0.8802.1.1.2.1.4.1.1.9";
inline constexpr char kInetCidrRouteType[] = "1.3.6.1.2.1.4.24.7.1.8";
inline constexpr char kIpCidrRouteType[] = "1.3.6.1.2.1.4.24.4.1.6";
inline constexpr char kIpAdEntAddr[] = "1.3.6.1.2.1.4.20.1.1";

// The address of a neighbour in the ARP table: a row of ipNetToPhysicalPhysAddress (index ifIndex,
// then type 1, length 4 and an IPv4 address, or type 2, length 16 and an IPv6 one) or of
// ipNetToMediaPhysAddress (index ifIndex, IPv4 address).
std::optional<THostAddress> ArpNeighbour(const std::string& oid);

// One LLDP neighbour as lldpRemTable and lldpRemManAddrTable index it: time mark, local port,
// remote index.
struct TLldpKey {
    std::uint32_t LocalPort = 0;
    std::uint32_t RemoteIndex = 0;
    bool operator<(const TLldpKey& other) const {
        return LocalPort != other.LocalPort ? LocalPort < other.LocalPort
                                            : RemoteIndex < other.RemoteIndex;
    }
};
struct TLldpAddress {
    TLldpKey Key;
    THostAddress Address;
};
// A neighbour's management address: a row of lldpRemManAddrIfSubtype, whose index ends with the
// address's family (1, IPv4, length 4; 2, IPv6, length 16) and octets.
std::optional<TLldpAddress> LldpManagementAddress(const std::string& oid);
// The neighbour a row of lldpRemSysName names.
std::optional<TLldpKey> LldpNeighbourOfName(const std::string& oid);

// One route: its destination network and, when it goes through one, its next hop (0.0.0.0 and ::
// are none); a route of type local (3) is a network the agent is directly connected to.
struct TRoute {
    TAddressBlock Destination;
    std::optional<THostAddress> NextHop;
    bool Connected = false;
};
// A row of inetCidrRouteType (index: destination as type, length and octets, prefix length,
// policy as length and arcs, next hop as type, length and octets, or type 0 and length 0 for
// none; IPv4 and IPv6 each) or of ipCidrRouteType (index: IPv4 destination, mask, type of service,
// next hop), with its value.
std::optional<TRoute> RouteOfRow(const std::string& oid, const TMIBValue& value);

// ipRouteTable, which older agents have instead: a route spreads over the columns of a row indexed
// by its destination, ipRouteNextHop (7), ipRouteType (8) and ipRouteMask (11), which a walk of
// the whole entry gives in that order.
inline constexpr char kIpRouteEntry[] = "1.3.6.1.2.1.4.21.1";
class TIpRouteRows {
  public:
    // The route that this row completes: its mask's row, after the next hop and the type of the
    // same destination.
    std::optional<TRoute> Row(const std::string& oid, const TMIBValue& value);

  private:
    struct TParts {
        std::optional<THostAddress> NextHop;
        std::optional<bool> Connected;
    };
    std::map<THostAddress, TParts> FParts;  // by destination, until the mask comes
};

// One of the agent's own IPv4 addresses: a row of ipAdEntAddr (index: the address).
std::optional<THostAddress> OwnAddress(const std::string& oid);
