#pragma once

#include <cstdint>
#include <optional>
#include <string>

// A stand-in SNMP agent: a plain datagram socket on a loopback address (127.0.0.1 or another
// 127.x.y.z, so that rows tell agents apart) that receives what the window sends and answers the
// window's endpoint on 127.0.0.1. Failures raise std::runtime_error with the system's text.
class TTestAgent {
  public:
    struct TDatagram {
        std::string Octets;
        std::uint16_t SourcePort = 0;
    };

    explicit TTestAgent(const char* address = "127.0.0.1", std::uint16_t port = 0);
    ~TTestAgent();
    TTestAgent(const TTestAgent&) = delete;
    TTestAgent& operator=(const TTestAgent&) = delete;

    std::uint16_t Port() const { return FPort; }
    // One datagram to 127.0.0.1:port.
    void SendTo(std::uint16_t port, const std::string& octets) const;
    // The next datagram, or nothing within timeoutMs.
    std::optional<TDatagram> Receive(int timeoutMs) const;

  private:
    int FHandle = -1;
    std::uint16_t FPort = 0;
};
