#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "tests/e2e/test_network.h"

using Frame = std::vector<std::uint8_t>;

// The IPv4 destination address and UDP destination port of an Ethernet frame that carries a UDP
// datagram without IP options; {0, 0} for a frame too short to hold them.
struct UdpDestination {
    std::uint32_t address = 0;  // host byte order
    int port = 0;
};
UdpDestination udpDestination(const Frame& frame);

// Captures Ethernet frames on eth0 of a lab namespace with tcpdump, to check what really went on
// the wire. The capture is listening once the constructor returns; it ends after `count` frames
// that match the tcpdump `filter`, or when the object goes.
class WireCapture {
  public:
    WireCapture(const std::string& netns, const std::string& filter, int count);
    ~WireCapture();
    WireCapture(const WireCapture&) = delete;
    WireCapture& operator=(const WireCapture&) = delete;

    // False when tcpdump is not installed: tests that need it skip.
    static bool available();

    // Waits up to `timeout` for the frames asked for and returns those captured by then.
    std::vector<Frame> frames(std::chrono::milliseconds timeout);

  private:
    std::string folder_;
    std::unique_ptr<BackgroundProgram> tcpdump_;
};
