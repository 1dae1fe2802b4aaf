#include "scan/table_rows.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

THostAddress Ip(std::uint32_t a, std::uint32_t b, std::uint32_t c, std::uint32_t d) {
    return THostAddress::Ipv4((a << 24) | (b << 16) | (c << 8) | d);
}

std::string Row(const char* column, const std::string& index) {
    return std::string(column) + "." + index;
}

// The octets of an IPv6 address as the arcs of an index: "fe80::1" as "254.128.0. ... .0.1".
std::string Arcs(const char* address) {
    const THostAddress parsed = *THostAddress::Parse(address);
    std::string arcs;
    for (std::size_t i = 0; i < parsed.OctetCount(); ++i) {
        arcs += (i == 0 ? "" : ".") + std::to_string(parsed.Octets()[i]);
    }
    return arcs;
}

// An IPv6 address as an index writes it: type 2, length 16, octets.
std::string Typed6(const char* address) {
    return "2.16." + Arcs(address);
}

std::string TextOf(const std::optional<THostAddress>& address) {
    return address ? address->Text() : "none";
}

const TMIBValue kLocal{"3", 0x02, {}};
const TMIBValue kRemote{"4", 0x02, {}};

}  // namespace

// Rows as net-snmp's agent of the test network gives them, and rows that read as nothing.
TEST(TableRows, ArpNeighboursOfEitherTable) {
    EXPECT_EQ(ArpNeighbour(Row(kIpNetToPhysicalPhysAddress, "6.1.4.198.19.230.2")),
              Ip(198, 19, 230, 2));
    EXPECT_EQ(ArpNeighbour(Row(kIpNetToMediaPhysAddress, "6.198.19.230.2")), Ip(198, 19, 230, 2));
    // IPv6 neighbours, link-local ones as any other: what is asked is the crawl's choice.
    for (const char* address : {"fd00:198:18::11", "fe80::1"}) {
        EXPECT_EQ(TextOf(ArpNeighbour(Row(kIpNetToPhysicalPhysAddress, "6." + Typed6(address)))),
                  address);
    }
    for (const std::string& nothing : {
             // IPv6 of 15 octets, said or given; an arc beyond an octet; one arc too many.
             Row(kIpNetToPhysicalPhysAddress, "6.2.15.253.0.1.152.0.24.0.0.0.0.0.0.0.0.17"),
             Row(kIpNetToPhysicalPhysAddress, "6.2.16.253.0.1.152.0.24.0.0.0.0.0.0.0.0.17"),
             Row(kIpNetToPhysicalPhysAddress, "6.2.16.253.0.1.152.0.24.0.0.0.0.0.0.0.0.256.17"),
             Row(kIpNetToPhysicalPhysAddress, "6." + Typed6("fd00:198:18::11") + ".7"),
             // A length of the other family; a zoned address; IPv6 in the IPv4 table.
             Row(kIpNetToPhysicalPhysAddress, "6.1.16." + Arcs("fd00:198:18::11")),
             Row(kIpNetToPhysicalPhysAddress, "6.2.4.198.19.230.2"),
             Row(kIpNetToPhysicalPhysAddress, "6.4.20." + Arcs("fe80::1") + ".0.0.0.2"),
             Row(kIpNetToMediaPhysAddress, "6." + Typed6("fd00:198:18::11")),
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
    for (const char* ipv6 : {"fd00:198:18:1::2", "fe80::1"}) {
        const auto management =
            LldpManagementAddress(Row(kLldpRemManAddrIfSubtype, "3000.9.2." + Typed6(ipv6)));
        ASSERT_TRUE(management.has_value()) << ipv6;
        EXPECT_EQ(management->Key.LocalPort, 9U);
        EXPECT_EQ(management->Key.RemoteIndex, 2U);
        EXPECT_EQ(management->Address.Text(), ipv6);
    }
    for (const std::string& nothing : {
             Row(kLldpRemManAddrIfSubtype, "3000.8"),
             // Each family with the other's length, an arc after the address, a MAC address.
             Row(kLldpRemManAddrIfSubtype, "3000.8.1.2.4.198.19.231.2"),
             Row(kLldpRemManAddrIfSubtype, "3000.8.1.1.16." + Arcs("fd00:198:18:1::2")),
             Row(kLldpRemManAddrIfSubtype, "3000.8.1." + Typed6("fd00:198:18:1::2") + ".0"),
             Row(kLldpRemManAddrIfSubtype, "3000.8.1.6.6.2.0.0.0.0.1"),
         }) {
        EXPECT_FALSE(LldpManagementAddress(nothing).has_value()) << nothing;
    }

    const auto named = LldpNeighbourOfName(Row(kLldpRemSysName, "3000.8.1"));
    ASSERT_TRUE(named.has_value());
    EXPECT_FALSE(*named < address->Key || address->Key < *named);
    EXPECT_FALSE(LldpNeighbourOfName(Row(kLldpRemSysName, "3000.8")).has_value());
}

TEST(TableRows, RoutesOfEitherTable) {
    struct TCase {
        std::string Oid;
        TMIBValue Type;
        const char* Destination;
        const char* NextHop;
        bool Connected;
    };
    const TCase cases[] = {
        // inetCidrRouteTable: the default route through a router, a network of its own.
        {Row(kInetCidrRouteType, "1.4.0.0.0.0.0.2.0.0.1.4.198.18.0.1"), kRemote, "0.0.0.0/0",
         "198.18.0.1", false},
        {Row(kInetCidrRouteType, "1.4.198.18.0.0.24.3.0.0.2.1.4.0.0.0.0"), kLocal, "198.18.0.0/24",
         "none", true},
        // The next hop written as unknown, with no octets: none.
        {Row(kInetCidrRouteType, "1.4.198.18.0.0.24.2.0.0.0.0"), kLocal, "198.18.0.0/24", "none",
         true},
        // IPv6: the default route through a router's link-local address, a network of its own
        // with :: or unknown for its next hop, a network behind a router, one host.
        {Row(kInetCidrRouteType, Typed6("::") + ".0.2.0.0." + Typed6("fe80::1")), kRemote, "::/0",
         "fe80::1", false},
        {Row(kInetCidrRouteType, Typed6("fe80::") + ".64.2.0.0." + Typed6("::")), kLocal,
         "fe80::/64", "none", true},
        {Row(kInetCidrRouteType, Typed6("fd00:198:18::") + ".64.2.0.0.0.0"), kLocal,
         "fd00:198:18::/64", "none", true},
        {Row(kInetCidrRouteType,
             Typed6("fd00:198:18:2::") + ".64.2.0.0." + Typed6("fd00:198:18:1::3")),
         kRemote, "fd00:198:18:2::/64", "fd00:198:18:1::3", false},
        {Row(kInetCidrRouteType, Typed6("fd00:198:18::7") + ".128.2.0.0." + Typed6("::")), kLocal,
         "fd00:198:18::7/128", "none", true},
        // ipCidrRouteTable: destination, mask, type of service, next hop.
        {Row(kIpCidrRouteType, "198.18.2.0.255.255.255.0.0.198.18.0.1"), kRemote, "198.18.2.0/24",
         "198.18.0.1", false},
        {Row(kIpCidrRouteType, "198.18.1.0.255.255.254.0.0.0.0.0.0"), kLocal, "198.18.0.0/23",
         "none", true},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Oid);
        const auto route = RouteOfRow(c.Oid, c.Type);
        ASSERT_TRUE(route.has_value());
        EXPECT_EQ(route->Destination.Text(), c.Destination);
        EXPECT_EQ(TextOf(route->NextHop), c.NextHop);
        EXPECT_EQ(route->Connected, c.Connected);
    }
    for (const std::string& nothing : {
             Row(kInetCidrRouteType, "1.4.198.18.1.0.33.2.0.0.1.4.0.0.0.0"),    // prefix too long
             Row(kInetCidrRouteType, "1.4.198.18.1.0.24.200.0.0.1.4.0.0.0.0"),  // policy too long
             Row(kInetCidrRouteType, "1.4.198.18.1.0.24.2.0.0.1.4.0.0.0"),      // cut short
             // A next hop of unknown type with octets, or followed by an arc; no prefix length.
             Row(kInetCidrRouteType, "1.4.198.18.1.0.24.2.0.0.0.4.0.0.0.0"),
             Row(kInetCidrRouteType, "1.4.198.18.1.0.24.2.0.0.0.0.0"),
             Row(kInetCidrRouteType, "1.4.198.18.1.0"),
             // IPv6: a prefix too long, a destination of 15 octets or of 4, a next hop with an arc
             // beyond an octet, a zoned destination.
             Row(kInetCidrRouteType, Typed6("fd00:198:18::") + ".129.2.0.0." + Typed6("::")),
             Row(kInetCidrRouteType, "2.15.253.0.1.152.0.24.0.0.0.0.0.0.0.0.0.64.2.0.0.0.0"),
             Row(kInetCidrRouteType, "2.4.198.18.1.0.24.2.0.0.0.0"),
             Row(kInetCidrRouteType, Typed6("fd00:198:18:2::") +
                                         ".64.2.0.0.2.16.253.0.1.152.0.24.0.1.0.0.0.0.0.0.0.256"),
             Row(kInetCidrRouteType, "4.20." + Arcs("fe80::") + ".0.0.0.2.64.2.0.0.0.0"),
             Row(kIpCidrRouteType, "198.18.2.0.255.0.255.0.0.198.18.0.1"),  // not a mask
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
            routes.push_back(route->Destination.Text() + " via " + TextOf(route->NextHop) +
                             (route->Connected ? " connected" : ""));
        }
    }
    EXPECT_EQ(routes, (std::vector<std::string>{
                          "0.0.0.0/0 via 198.18.0.1",
                          "198.18.1.0/24 via none connected",
                      }));
}

TEST(TableRows, OwnAddresses) {
    EXPECT_EQ(OwnAddress(Row(kIpAdEntAddr, "198.18.1.1")), Ip(198, 18, 1, 1));
    EXPECT_FALSE(OwnAddress(Row(kIpAdEntAddr, "198.18.1")).has_value());
    EXPECT_FALSE(OwnAddress(Row(kIpAdEntAddr, "198.18.1.1.0")).has_value());
    EXPECT_FALSE(OwnAddress(Row(kIpAdEntAddr, "198.18.1.300")).has_value());
}
