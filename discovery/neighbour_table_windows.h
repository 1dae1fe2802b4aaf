#pragma once

#include <cstdint>
#include <optional>

#include "discovery/neighbour_table.h"

// SendARP's form (iphlpapi): the destination and the source (0: any interface) in network byte
// order, a buffer for the MAC and its length in octets, in and out; 0 when the MAC was found.
using TSendArpCall = unsigned long (*)(unsigned long destination, unsigned long source, void* mac,
                                       unsigned long* length);

// ResolveNeighbour through `sendArp`, which ResolveNeighbour passes the system's SendARP: one
// call into a six-octet buffer. All six octets count, whatever length the call reports back.
std::optional<TMacAddress> ResolveNeighbourWith(std::uint32_t address, TSendArpCall sendArp);
