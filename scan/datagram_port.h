#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "discovery/host_address.h"

// Where a scan's requests go and its answers come from: the system's UDP sockets (TUdpPort), or a
// test's network of stand-ins.
class TDatagramPort {
  public:
    struct TDatagram {
        THostAddress From;
        std::string Octets;
    };

    virtual ~TDatagramPort() = default;
    // Sends `octets` to port 161 of `address` from `binding` (0: the socket on
    // every interface; 1...: one per local link, in the plan's order). Raises the socket layer's
    // error when the system refuses it.
    virtual void Send(std::size_t binding, const THostAddress& address,
                      const std::string& octets) = 0;
    // The datagrams that came, waiting up to `wait` for the first.
    virtual std::vector<TDatagram> Receive(std::chrono::milliseconds wait) = 0;
};
