/*
 * Checks how a subnet's broadcast address is worked out, then, on Linux only, which local
 * interfaces the scanner lists as broadcast targets. The second test runs inside a fresh network
 * namespace, adds veth links there with the `ip` tool, and renders each interface
 * LocalBroadcastInterfaces returns as "name address broadcast index". The index is compared
 * against what `ip` reports for the same name, so the expected text needs no kernel-assigned
 * numbers. If the namespace cannot be made, the test is skipped.
 */
#include "scan/local_interfaces.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "tests/scan/test_text.h"
#ifndef _WIN32
#include "tests/transport/network_namespace.h"
#endif

namespace {

TEST(SubnetBroadcast, DirectedBroadcastOrTheLimitedOneWhenTheSubnetHasNone) {
    struct TCase {
        std::uint32_t Address;
        std::uint32_t Netmask;
        const char* Expected;
    };
    const TCase cases[] = {
        {0xC6120001u, 0xFFFFFF00u, "198.18.0.255"},
        {0xC61200FFu, 0xFFFFFF00u, "198.18.0.255"},
        {0x0A010203u, 0xFF000000u, "10.255.255.255"},
        {0xC6120005u, 0xFFFFFFFCu, "198.18.0.7"},
        {0xC6120004u, 0xFFFFFFFEu, "255.255.255.255"},
        {0xC6120004u, 0xFFFFFFFFu, "255.255.255.255"},
        {0xC6120004u, 0x00000000u, "255.255.255.255"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(DottedText(c.Address) + " mask " + DottedText(c.Netmask));
        EXPECT_EQ(DottedText(SubnetBroadcast(c.Address, c.Netmask)), c.Expected);
    }
}

#ifndef _WIN32
// Linux alone: links of a network namespace's own (Windows: local_interfaces_windows_test.cpp).

// The interface's index as `ip` reports it.
std::string IndexOf(const std::string& name) {
    // `ip -o` prints one line per link that starts with "N: name", so scanning "%u:" reads N.
    const std::string command = "ip -o link show dev " + name;
    FILE* pipe = ::popen(command.c_str(), "r");
    unsigned index = 0;
    const bool read = pipe != nullptr && std::fscanf(pipe, "%u:", &index) == 1;
    if (pipe != nullptr) {
        ::pclose(pipe);
    }
    // "?" never equals a number's text, so a failed read shows the raw index in the test's output.
    return read ? std::to_string(index) : "?";
}

// Beside the namespace's v0 (198.18.0.1/24, up) and v1 (up, no IPv4 address): v2 up with two
// addresses, one with a broadcast stated apart from its subnet's; v4 down; v6 up with a /31.
constexpr char kLinks[] =
    "ip link add v2 type veth peer name v3 && ip link add v4 type veth peer name v5 && "
    "ip link add v6 type veth peer name v7 && "
    "ip addr add 198.18.1.1/24 dev v2 && ip addr add 198.18.4.1/24 brd 198.18.4.200 dev v2 && "
    "ip addr add 198.18.2.1/24 dev v4 && ip addr add 198.18.5.0/31 dev v6 && "
    "ip link set v2 up && ip link set v3 up && ip link set v6 up && ip link set v7 up";

TEST(LocalBroadcastInterfaces, UpBroadcastIPv4InterfacesWithoutLoopback) {
    const auto result = RunInNetworkNamespace([] {
        if (std::system(kLinks) != 0) {
            return std::string("ip could not add the links");
        }
        std::string text;
        for (const TLocalInterface& each : LocalBroadcastInterfaces()) {
            const std::string index = std::to_string(each.Index) == IndexOf(each.Name)
                                          ? "index of " + each.Name
                                          : "index " + std::to_string(each.Index);
            text += each.Name + " " + DottedText(each.Address) + " " + DottedText(each.Broadcast) +
                    " " + index + "\n";
        }
        return text;
    });
    // An empty result means the namespace could not be entered.
    if (!result) {
        GTEST_SKIP() << "network namespaces need root";
    }
    // Loopback is absent, and so are v1 (no IPv4), the address-less veth peers and v4 (down). v2's
    // second address keeps its stated broadcast .200, and v6's /31 gets the limited broadcast.
    EXPECT_EQ(*result,
              "v0 198.18.0.1 198.18.0.255 index of v0\n"
              "v2 198.18.1.1 198.18.1.255 index of v2\n"
              "v2 198.18.4.1 198.18.4.200 index of v2\n"
              "v6 198.18.5.0 255.255.255.255 index of v6\n");
}
#endif

}  // namespace
