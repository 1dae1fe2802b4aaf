#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "tests/e2e/scan_command.h"
#include "tests/e2e/wire_capture.h"

// Checks that the one UDP frame `capture` waited for is a request to port 161 of the IPv4
// `marker`: a run sent it after runs that must send nothing, which then sent nothing before it.
inline void expectMarkerFirst(WireCapture& capture, const std::string& marker) {
    constexpr auto kCaptureTimeout = std::chrono::seconds(5);
    constexpr int kAgentPort = 161;
    const std::vector<Frame> frames = capture.frames(kCaptureTimeout);
    ASSERT_EQ(frames.size(), 1U);
    const UdpDestination destination = udpDestination(frames.front());
    EXPECT_EQ(destination.address, addressValue(marker)) << "the first frame is no marker";
    EXPECT_EQ(destination.port, kAgentPort);
}
