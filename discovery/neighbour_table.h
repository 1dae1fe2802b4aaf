#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

#include "discovery/host_address.h"

// A link-layer (MAC) address, first octet first, as on the wire.
using TMacAddress = std::array<std::uint8_t, 6>;

// How long a lookup waits for the kernel to resolve an address missing from its table.
constexpr std::chrono::milliseconds kNeighbourResolveTimeout{1000};
// The port that receives the datagram which makes the kernel resolve an address (discard).
constexpr std::uint16_t kDiscardPort = 9;

// What a lookup found: the MAC address, or none and, when the system itself failed on the way
// (a socket it would not give, a request it could not carry), the system's reason.
struct TNeighbourLookup {
    std::optional<TMacAddress> Mac;
    std::string Failure;  // empty when the lookup ran to its end, whatever it found
    // The index of the local interface whose link the neighbour is on, with its MAC; 0 when
    // unknown.
    std::uint32_t Interface = 0;
};

// The MAC address of a neighbour, IPv4 or IPv6 (a link-local one on the link of its scope id), as
// the system resolves it; needs no privilege and blocks the calling thread meanwhile. No MAC when
// the address is not on a directly attached link or does not answer ARP or neighbour discovery in
// time.
//
// On Linux, from the kernel's tables over rtnetlink. Empty at once when the route to the address
// is not a direct unicast one (a gateway, a local, broadcast or multicast address, no route) or
// leaves through a device without neighbour resolution (loopback, tunnels). A known neighbour
// costs a few requests of one entry each, whatever the size of the table. An address missing from
// the neighbour table is resolved by sending it one empty UDP datagram to the discard port; the
// lookup then waits for the kernel to announce a usable entry, up to kNeighbourResolveTimeout.
//
// On Windows, SendARP for IPv4: the ARP table, else one ARP request and the system's wait for its
// answer; its answers other than success all mean no MAC (Wine's SendARP is "not supported" for
// every address). For IPv6, the table of GetIpNetTable2, else the neighbour discovery that one
// empty datagram to the discard port starts, up to kNeighbourResolveTimeout; no MAC at once
// where the table cannot be read (Wine).
TNeighbourLookup ResolveNeighbour(const THostAddress& address);
