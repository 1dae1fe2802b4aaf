#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// Where a scan's requests go and its answers come from: the system's UDP sockets (TUdpPort), or a
// test's network of stand-ins.
class TDatagramPort {
  public:
    struct TDatagram {
        std::uint32_t From = 0;  // host byte order
        std::string Octets;
    };

    virtual ~TDatagramPort() = default;
    // Sends `octets` to port 161 of `address` (host byte order) from `binding` (0: the socket on
    // every interface; 1...: one per local link, in the plan's order). Raises the socket layer's
    // error when the system refuses it.
    virtual void Send(std::size_t binding, std::uint32_t address, const std::string& octets) = 0;
    // The datagrams that came, waiting up to `wait` for the first.
    virtual std::vector<TDatagram> Receive(std::chrono::milliseconds wait) = 0;
};
