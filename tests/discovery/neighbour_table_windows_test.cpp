// The MAC lookup on Windows. Wine's SendARP is a stub that answers 50 (not supported) for every
// address, so how the lookup reads SendARP's answers is tested here through its seam, with a
// stand-in in place of the system's call; on Windows itself ResolveNeighbour makes the real call.
#include "discovery/neighbour_table_windows.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "discovery/mac_address.h"

namespace {

// What the stand-in answers, and what it was asked.
struct TSendArpAnswer {
    unsigned long Result;
    std::vector<std::uint8_t> Written;  // octets written into the caller's buffer
    unsigned long ReportedLength;
};
TSendArpAnswer GAnswer;
struct TSendArpQuestion {
    unsigned long Destination = 0;
    unsigned long Source = 0;
    unsigned long Room = 0;
    int Calls = 0;
} GQuestion;

unsigned long SendArpStandIn(unsigned long destination, unsigned long source, void* mac,
                             unsigned long* length) {
    GQuestion = {destination, source, *length, GQuestion.Calls + 1};
    std::memcpy(mac, GAnswer.Written.data(), GAnswer.Written.size());
    *length = GAnswer.ReportedLength;
    return GAnswer.Result;
}

constexpr std::uint32_t kAgent = 0x050012C6u;  // 198.18.0.5 in network byte order
constexpr unsigned long kNoError = 0;
constexpr unsigned long kNotSupported = 50;  // what Wine's stub answers
constexpr unsigned long kBadNetName = 67;    // no answer to the ARP request
constexpr unsigned long kGenFailure = 31;

TEST(SendArpSeam, AsksOnceFromAnyInterfaceWithRoomForSixOctets) {
    GQuestion = {};
    GAnswer = {kNoError, {0x00, 0x1A, 0x2B, 0x3C, 0x4D, 0x5E}, 6};
    EXPECT_EQ(ResolveNeighbourWith(kAgent, SendArpStandIn),
              (TMacAddress{0x00, 0x1A, 0x2B, 0x3C, 0x4D, 0x5E}));
    EXPECT_EQ(GQuestion.Destination, kAgent);
    EXPECT_EQ(GQuestion.Source, 0u);
    EXPECT_EQ(GQuestion.Room, 6u);
    EXPECT_EQ(GQuestion.Calls, 1);
}

TEST(SendArpSeam, EveryAnswerButSuccessIsNoMac) {
    for (const unsigned long result : {kNotSupported, kBadNetName, kGenFailure}) {
        GAnswer = {result, {0x00, 0x1A, 0x2B, 0x3C, 0x4D, 0x5E}, 6};
        EXPECT_EQ(ResolveNeighbourWith(kAgent, SendArpStandIn), std::nullopt) << result;
    }
}

// The length that comes back is not consulted: the octets not written stay zero.
TEST(SendArpSeam, AllSixOctetsCountWhateverLengthComesBack) {
    GAnswer = {kNoError, {0x0A, 0x0B, 0x0C, 0x0D}, 4};
    EXPECT_EQ(ResolveNeighbourWith(kAgent, SendArpStandIn),
              (TMacAddress{0x0A, 0x0B, 0x0C, 0x0D, 0x00, 0x00}));
}

// The system's own call: no MAC for the loopback address (Windows), nor for any address (Wine),
// nor for a text that is no IPv4 address.
TEST(SendArpSeam, TheSystemsCallGivesNoMacForTheseAddresses) {
    for (const char* ip : {"127.0.0.1", "256.0.0.1", "::1", ""}) {
        EXPECT_EQ(GetMACFromIP(ip, '-'), "") << ip;
    }
}

}  // namespace
