#pragma once

#include <cstdint>
#include <string>
#include <vector>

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
