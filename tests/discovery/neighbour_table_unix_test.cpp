// The MAC lookup on Linux says why the system failed it, apart from the addresses that simply
// have no MAC. Nothing here reaches the network: loopback has no link-layer address.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/resource.h>

#include <cerrno>
#include <system_error>

#include "discovery/neighbour_table.h"

namespace {

const THostAddress kLoopback = THostAddress::Ipv4(INADDR_LOOPBACK);

TEST(NeighbourLookup, AnAddressWithoutMacIsNoFailure) {
    for (const THostAddress& address : {kLoopback, *THostAddress::Parse("::1")}) {
        SCOPED_TRACE(address.Text());
        const TNeighbourLookup lookup = ResolveNeighbour(address);
        EXPECT_EQ(lookup.Mac, std::nullopt);
        EXPECT_EQ(lookup.Failure, "");
    }
}

// With no file descriptor to spare, the lookup cannot open its socket to the kernel.
TEST(NeighbourLookup, SaysTheSystemsReasonWhenItCannotLook) {
    rlimit saved{};
    ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &saved), 0);
    rlimit none = saved;
    none.rlim_cur = 0;
    ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &none), 0);
    const TNeighbourLookup lookup = ResolveNeighbour(kLoopback);
    ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &saved), 0);
    EXPECT_EQ(lookup.Mac, std::nullopt);
    EXPECT_EQ(lookup.Failure, std::generic_category().message(EMFILE));
}

}  // namespace
