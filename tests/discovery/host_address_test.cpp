/*
 * Checks THostAddress's text round trip, which texts it refuses, how addresses sort and how they
 * hash. Each accepted text must come out of Text() in canonical form, and that text must parse
 * back to an equal address. The refused texts include short or long forms, leading zeros,
 * surrounding spaces, hex octets, repeated "::", zone suffixes and brackets. The order test mixes
 * both families and scope ids, then checks the sorted sequence, link-local detection and that a
 * hash set keeps every distinct address.
 */
#include "discovery/host_address.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <unordered_set>
#include <vector>

namespace {

// Texts read back as RFC 5952 writes them.
TEST(HostAddress, ReadsEitherFamilyAndWritesTheCanonicalText) {
    // Canonical is the exact text expected from Text(), with hex digits in lower case and the
    // longest zero run shortened.
    const struct {
        const char* Text;
        const char* Canonical;
    } cases[] = {
        {"198.18.0.11", "198.18.0.11"},
        {"0.0.0.0", "0.0.0.0"},
        {"255.255.255.255", "255.255.255.255"},
        {"2001:db8::1", "2001:db8::1"},
        {"2001:DB8:0:0:0:0:0:1", "2001:db8::1"},
        {"2001:0db8:0000:0000:0001:0000:0000:0001", "2001:db8::1:0:0:1"},  // the first of two runs
        {"2001:db8:0:1:1:1:1:1", "2001:db8:0:1:1:1:1:1"},                  // one zero group stays
        {"1:0:0:2:0:0:0:3", "1:0:0:2::3"},                                 // the longest run
        {"::", "::"},
        {"::1", "::1"},
        {"1::", "1::"},
        {"fe80::a:b", "fe80::a:b"},
        {"::ffff:198.18.0.1", "::ffff:198.18.0.1"},
        {"64:ff9b::198.18.0.1", "64:ff9b::c612:1"},
        {"ff02::1", "ff02::1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Text);
        const auto address = THostAddress::Parse(c.Text);
        ASSERT_TRUE(address.has_value());
        EXPECT_EQ(address->Text(), c.Canonical);
        // Parsing the canonical text again must give an equal address, so Text() keeps everything
        // Parse reads.
        EXPECT_EQ(THostAddress::Parse(address->Text()), address);
    }
    // The value puts the first octet in the top byte: 0xC6 is 198, 0x12 is 18, 0x00 is 0 and 0x0B
    // is 11.
    EXPECT_EQ(THostAddress::Parse("198.18.0.11")->Ipv4Value(), 0xC612000Bu);
    EXPECT_EQ(THostAddress::Ipv4(0xC612000B).Text(), "198.18.0.11");
}

TEST(HostAddress, RefusesWhatIsNoAddress) {
    for (const char* text : {"",
                             "198.18.0",
                             "198.18.0.256",
                             "198.18.00.1",
                             "198.18.0.1.",
                             " 1.2.3.4",
                             "1.2.3.4 ",
                             "0x1.2.3.4",
                             "1:2:3:4:5:6:7",
                             "1:2:3:4:5:6:7:8:9",
                             "1::2::3",
                             ":::",
                             "1:::2",
                             "12345::",
                             "g::1",
                             ":1:2:3:4:5:6:7",
                             "1:2:3:4:5:6:7:",
                             "1:2:3:4:5:6:7::8",
                             "::1.2.3",
                             "1.2.3.4::",
                             "::1.2.3.4:5",
                             "fe80::1%eth0",
                             "[::1]"}) {
        EXPECT_FALSE(THostAddress::Parse(text).has_value()) << text;
    }
}

// IPv4 first, then by octets, then by link; equal addresses hash alike.
TEST(HostAddress, OrderAndHash) {
    // The same fe80::1 octets are reused under scope ids 3 and 2, so only ScopeId can separate
    // those two entries.
    const THostAddress::TOctets linkLocal = THostAddress::Parse("fe80::1")->Ipv6Octets();
    std::vector<THostAddress> addresses{
        THostAddress::Ipv6(linkLocal, 3), *THostAddress::Parse("2001:db8::1"),
        THostAddress::Ipv6(linkLocal, 2), THostAddress::Ipv4(0xC6120102),
        THostAddress::Ipv4(0xC612000B),
    };
    std::sort(addresses.begin(), addresses.end());
    std::vector<std::string> order;
    for (const THostAddress& address : addresses) {
        // The scope id is appended because the two fe80::1 entries have the same text.
        order.push_back(address.Text() + "/" + std::to_string(address.ScopeId()));
    }
    EXPECT_EQ(order, (std::vector<std::string>{"198.18.0.11/0", "198.18.1.2/0", "2001:db8::1/0",
                                               "fe80::1/2", "fe80::1/3"}));
    // After sorting, index 3 holds fe80::1 with scope 2 and index 2 holds 2001:db8::1.
    EXPECT_TRUE(addresses[3].IsLinkLocal());
    EXPECT_FALSE(addresses[2].IsLinkLocal());
    // 0.0.0.1 and ::1 share their first octets' values but not their family.
    EXPECT_NE(*THostAddress::Parse("0.0.0.1"), *THostAddress::Parse("::1"));
    // All five addresses must stay in the set, so no two of them compare equal. The lookup uses a
    // freshly built address, which checks that equal values hash alike.
    const std::unordered_set<THostAddress> set(addresses.begin(), addresses.end());
    EXPECT_EQ(set.size(), addresses.size());
    EXPECT_TRUE(set.contains(THostAddress::Ipv6(linkLocal, 2)));
}

}  // namespace
