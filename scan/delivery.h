#pragma once

#include <cstdint>

// How a request reaches its agents: one address, or every agent of a link (IPv4's broadcast,
// IPv6's all-nodes multicast).
enum class TDelivery : std::uint8_t { Unicast, Broadcast, Multicast };

// Whether any number of agents may answer one request.
inline bool ToMany(TDelivery delivery) {
    return delivery != TDelivery::Unicast;
}
