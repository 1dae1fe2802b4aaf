#include "discovery/mac_address.h"

#include <gtest/gtest.h>

namespace {

TEST(MacLookup, FormatsSixGroupsOfTwoUpperCaseDigits) {
    const struct {
        TMacAddress octets;
        const char* separator;
        const char* expected;
    } cases[] = {
        {{0x00, 0x1A, 0x2B, 0x3C, 0x4D, 0x5E}, "-", "00-1A-2B-3C-4D-5E"},
        {{0x0A, 0x0B, 0x0C, 0x0D, 0x0E, 0x0F}, "-", "0A-0B-0C-0D-0E-0F"},
        {{0xFF, 0xEE, 0x00, 0x01, 0x10, 0xA0}, ":", "FF:EE:00:01:10:A0"},
        {{0x00, 0x1A, 0x2B, 0x3C, 0x4D, 0x5E}, "", "001A2B3C4D5E"},
        {{0x00, 0x1A, 0x2B, 0x3C, 0x4D, 0x5E}, " - ", "00 - 1A - 2B - 3C - 4D - 5E"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FormatMAC(c.octets, c.separator), c.expected);
    }
}

// None of these reaches the network: they are no IPv4 address (the all-ones answer is the
// limited broadcast) or lie on the loopback device, which has no link-layer address.
TEST(MacLookup, EmptyForTextsThatAreNoNeighbour) {
    for (const char* ip : {"::1", "abc", "", "127.0.0.1", "255.255.255.255"}) {
        EXPECT_EQ(GetMACFromIP(ip, '-'), "") << ip;
    }
}

TEST(MacLookup, ResolutionLimits) {
    EXPECT_EQ(kNeighbourResolveTimeout, std::chrono::milliseconds(1000));
    EXPECT_EQ(kDiscardPort, 9);
}

}  // namespace
