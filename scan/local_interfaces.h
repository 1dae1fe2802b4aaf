#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "scan/address_block.h"

// One IPv4 address of a local interface; addresses in host byte order.
struct TLocalInterface {
    std::string Name;
    std::uint32_t Address;
    std::uint32_t Broadcast;
    unsigned Index;
};

// Every interface that is up, IPv4, broadcast-capable and not loopback, with its address and
// broadcast, one entry per IPv4 address in the system's order. Raises EOSError when the system
// cannot list them.
std::vector<TLocalInterface> LocalBroadcastInterfaces();

// The broadcast of the subnet of `address`: the directed broadcast, or the limited broadcast for
// a /31 or /32, which have none. The platform files use it where the system states no broadcast.
std::uint32_t SubnetBroadcast(std::uint32_t address, std::uint32_t netmask);

// The IPv6 side of an interface that is up, multicast-capable and not loopback, with a link-local
// address: what is sent to ff02::1 out of it reaches every IPv6 node of its link.
struct TLocalIpv6Link {
    std::string Name;
    THostAddress LinkLocal;               // its scope the interface's index
    std::vector<TAddressBlock> Networks;  // of its other IPv6 addresses (global, unique local)
};

// Every such interface, in the system's order, with its first link-local address. Raises EOSError
// when the system cannot list them.
std::vector<TLocalIpv6Link> LocalIpv6Links();
