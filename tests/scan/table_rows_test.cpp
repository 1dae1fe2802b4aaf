#include "scan/table_rows.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

constexpr std::uint32_t Ip(std::uint32_t a, std::uint32_t b, std::uint32_t c, std::uint32_t d) {
    return (a << 24) | (b << 16) | (c << 8) | d;
}

std::string Row(const char* column, const char* index) {
    return std::string(column) + "." + index;
}

const TMIBValue kLocal{"3", 0x02, {}};
const TMIBValue kRemote{"4", 0x02, {}};

}  // namespace

// Rows as net-snmp's agent of the test network gives them, and rows that read as nothing.
TEST(TableRows, ArpNeighboursOfEitherTable) {
    EXPECT_EQ(ArpNeighbour(Row(kIpNetToPhysicalPhysAddress, "6.1.4.198.19.230.2")),
              Ip(198, 19, 230, 2));
    EXPECT_EQ(ArpNeighbour(Row(kIpNetToMediaPhysAddress, "6.198.19.230.2")), Ip(198, 19, 230, 2));
    for (const std::string& nothing : {
             Row(kIpNetToPhysicalPhysAddress, "6.2.16.254.128.0.0.0.0.0.0.0.0.0.0.0.0.0.1"),
             Row(kIpNetToPhysicalPhysAddress, "6.1.5.198.19.230.2.7"),
             Row(kIpNetToPhysicalPhysAddress, "6.1.4.198.19.230"),
             Row(kIpNetToMediaPhysAddress, "6.198.19.256.2"),
             Row(kIpNetToMediaPhysAddress, "6.198.19.230"),
             std::string("1.3.6.1.2.1.4.35.1.5.6.1.4.198.19.230.2"),  // another column
         }) {
        EXPECT_FALSE(ArpNeighbour(nothing).has_value()) << nothing;
    }
}

TEST(TableRows, LldpNeighboursAddressesAndNames) {
    const auto address =
        LldpManagementAddress(Row(kLldpRemManAddrIfSubtype, "3000.8.1.1.4.198.19.231.2"));
    ASSERT_TRUE(address.has_value());
    EXPECT_EQ(address->Key.LocalPort, 8U);
    EXPECT_EQ(address->Key.RemoteIndex, 1U);
    EXPECT_EQ(address->Address, Ip(198, 19, 231, 2));
    EXPECT_FALSE(LldpManagementAddress(Row(kLldpRemManAddrIfSubtype,
                                           "3000.8.1.2.16.254.128.0.0.0.0.0.0.0.0.0.0.0.0.0.1"))
                     .has_value());
    EXPECT_FALSE(LldpManagementAddress(Row(kLldpRemManAddrIfSubtype, "3000.8")).has_value());

    const auto named = LldpNeighbourOfName(Row(kLldpRemSysName, "3000.8.1"));
    ASSERT_TRUE(named.has_value());
    EXPECT_FALSE(*named < address->Key || address->Key < *named);
    EXPECT_FALSE(LldpNeighbourOfName(Row(kLldpRemSysName, "3000.8")).has_value());
}

TEST(TableRows, RoutesOfEitherTable) {
    struct TCase {
        std::string Oid;
        TMIBValue Type;
        std::uint32_t Destination;
        int Prefix;
        std::uint32_t NextHop;  // 0: none
        bool Connected;
    };
    const TCase cases[] = {
        // inetCidrRouteTable: the default route through a router, a network of its own.
        {Row(kInetCidrRouteType, "1.4.0.0.0.0.0.2.0.0.1.4.198.18.0.1"), kRemote, 0, 0,
         Ip(198, 18, 0, 1), false},
        {Row(kInetCidrRouteType, "1.4.198.18.0.0.24.3.0.0.2.1.4.0.0.0.0"), kLocal,
         Ip(198, 18, 0, 0), 24, 0, true},
        // ipCidrRouteTable: destination, mask, type of service, next hop.
        {Row(kIpCidrRouteType, "198.18.2.0.255.255.255.0.0.198.18.0.1"), kRemote, Ip(198, 18, 2, 0),
         24, Ip(198, 18, 0, 1), false},
        {Row(kIpCidrRouteType, "198.18.1.0.255.255.254.0.0.0.0.0.0"), kLocal, Ip(198, 18, 1, 0), 23,
         0, true},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Oid);
        const auto route = RouteOfRow(c.Oid, c.Type);
        ASSERT_TRUE(route.has_value());
        EXPECT_EQ(route->Destination, c.Destination);
        EXPECT_EQ(route->PrefixLength, c.Prefix);
        EXPECT_EQ(route->NextHop.value_or(0), c.NextHop);
        EXPECT_EQ(route->Connected, c.Connected);
    }
    for (const std::string& nothing : {
             Row(kInetCidrRouteType,
                 "2.16.254.128.0.0.0.0.0.0.0.0.0.0.0.0.0.0.64.2.0.0.2.16.0.0.0.0.0.0.0.0.0.0.0.0.0."
                 "0.0.0"),
             Row(kInetCidrRouteType, "1.4.198.18.1.0.33.2.0.0.1.4.0.0.0.0"),    // prefix too long
             Row(kInetCidrRouteType, "1.4.198.18.1.0.24.200.0.0.1.4.0.0.0.0"),  // policy too long
             Row(kInetCidrRouteType, "1.4.198.18.1.0.24.2.0.0.1.4.0.0.0"),      // cut short
             Row(kIpCidrRouteType, "198.18.2.0.255.0.255.0.0.198.18.0.1"),      // not a mask
             Row(kIpCidrRouteType, "198.18.2.0.255.255.255.0.0.198.18.0"),
         }) {
        EXPECT_FALSE(RouteOfRow(nothing, kRemote).has_value()) << nothing;
    }
}

// ipRouteTable: a walk of the entry gives each route's next hop, type and mask, column by column;
// a route is complete at its mask, and a destination that lacks a part or reads wrong is none.
TEST(TableRows, RoutesOfTheOlderTableFromTheirColumns) {
    const TMIBValue kIp0{"0.0.0.0", 0x40, {}};
    const TMIBValue kRouter{"198.18.0.1", 0x40, {}};
    const TMIBValue kOwn{"198.18.1.1", 0x40, {}};
    const struct {
        const char* Index;  // column, destination
        TMIBValue Value;
    } walk[] = {
        {"1.0.0.0.0", kIp0},  // ipRouteDest: not read
        {"7.0.0.0.0", kRouter},
        {"7.198.18.1.0", kOwn},
        {"7.198.18.2.0", kRouter},
        {"7.198.18.300.0", kRouter},  // not an address
        {"8.0.0.0.0", kRemote},
        {"8.198.18.1.0", kLocal},
        {"8.198.18.2.0", kRemote},
        {"11.0.0.0.0", kIp0},
        {"11.198.18.1.0", {"255.255.255.0", 0x40, {}}},
        {"11.198.18.2.0", {"255.0.255.0", 0x40, {}}},    // not a mask
        {"11.198.18.3.0", {"255.255.255.0", 0x40, {}}},  // no next hop or type before
    };
    TIpRouteRows table;
    std::vector<std::string> routes;
    for (const auto& row : walk) {
        if (const auto route = table.Row(Row(kIpRouteEntry, row.Index), row.Value)) {
            routes.push_back(std::to_string(route->Destination >> 24) + "/" +
                             std::to_string(route->PrefixLength) + " via " +
                             std::to_string(route->NextHop.value_or(0)) +
                             (route->Connected ? " connected" : ""));
        }
    }
    EXPECT_EQ(routes, (std::vector<std::string>{
                          "0/0 via " + std::to_string(Ip(198, 18, 0, 1)),
                          "198/24 via 0 connected",
                      }));
}

TEST(TableRows, OwnAddresses) {
    EXPECT_EQ(OwnAddress(Row(kIpAdEntAddr, "198.18.1.1")), Ip(198, 18, 1, 1));
    EXPECT_FALSE(OwnAddress(Row(kIpAdEntAddr, "198.18.1")).has_value());
    EXPECT_FALSE(OwnAddress(Row(kIpAdEntAddr, "198.18.1.1.0")).has_value());
    EXPECT_FALSE(OwnAddress(Row(kIpAdEntAddr, "198.18.1.300")).has_value());
}
