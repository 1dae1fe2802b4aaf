#pragma once

#include <cstdint>
#include <optional>
#include <string>

// A stand-in SNMP agent on Windows sockets: a datagram socket on a loopback address (127.0.0.1 or
// another 127.x.y.z, so that rows tell agents apart) that receives what the window sends and
// answers the window's endpoint on 127.0.0.1. Failures raise std::runtime_error.
class TLoopbackAgent {
  public:
    struct TDatagram {
        std::string Octets;
        std::uint16_t SourcePort = 0;
    };

    explicit TLoopbackAgent(const char* address = "127.0.0.1", std::uint16_t port = 0);
    ~TLoopbackAgent();
    TLoopbackAgent(const TLoopbackAgent&) = delete;
    TLoopbackAgent& operator=(const TLoopbackAgent&) = delete;

    // One datagram to 127.0.0.1:port.
    void SendTo(std::uint16_t port, const std::string& octets) const;
    // The next datagram, or nothing within timeoutMs.
    std::optional<TDatagram> Receive(int timeoutMs) const;

  private:
    std::uintptr_t FSocket;
};
