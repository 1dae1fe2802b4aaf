#include "scan/scan_planning.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

THostAddress Ipv6(const char* text, std::uint32_t scope = 0) {
    return THostAddress::Ipv6(THostAddress::Parse(text)->Ipv6Octets(), scope);
}

// The manager of the dual-stack test network: a LAN on eth0 (interface 2), a second link on eth1
// (interface 3), both of either family.
const TLocalLinks kLinks{
    {{"eth0", 0xC6120002, 0xC61200FF, 2}, {"eth1", 0xC6120202, 0xC61202FF, 3}},
    {{"eth0", Ipv6("fe80::ff:fe00:602", 2), {*ReadAddressBlock("fd00:198:18::/64")}},
     {"eth1", Ipv6("fe80::ff:fe00:6f2", 3), {*ReadAddressBlock("fd00:198:18:2::/64")}}},
};

std::string Scoped(const THostAddress& address) {
    return address.Text() + (address.ScopeId() != 0 ? "%" + std::to_string(address.ScopeId()) : "");
}

// "address binding" of each target, then "via address" of each binding.
std::vector<std::string> Describe(const TScanPlan& plan) {
    std::vector<std::string> lines;
    for (const TScanPlan::TTargetAddress& target : plan.Targets) {
        lines.push_back(Scoped(target.Address) + " " + std::to_string(target.Binding));
    }
    for (const TScanPlan::TLocalLink& link : plan.Links) {
        lines.push_back("via " + link.Name + " " + Scoped(link.Address));
    }
    return lines;
}

TTarget Target(const THostAddress& address, TDelivery delivery = TDelivery::Unicast) {
    return {address, delivery, address.IsIpv4() ? 32 : 128};
}

}  // namespace

// --local sends the limited broadcast out of each IPv4 interface and ff02::1 out of each IPv6 link,
// in the families kept to; a target of one link leaves by its link's socket, shared with --local.
TEST(MakePlan, EveryLinkAndEachTargetByItsOwnLink) {
    struct TCase {
        const char* Name;
        TIpFamilies Families;
        std::vector<TTarget> Targets;
        std::vector<std::string> Expected;
    };
    const TCase cases[] = {
        {"both families",
         TIpFamilies::Both,
         {Target(THostAddress::Ipv4(0xFFFFFFFF), TDelivery::Broadcast)},
         {"255.255.255.255 0", "255.255.255.255 1", "255.255.255.255 2", "ff02::1%2 3",
          "ff02::1%3 4", "via eth0 198.18.0.2", "via eth1 198.18.2.2",
          "via eth0 fe80::ff:fe00:602%2", "via eth1 fe80::ff:fe00:6f2%3"}},
        {"-6, a link-local target first",
         TIpFamilies::Ipv6Only,
         {Target(Ipv6("fe80::5", 3)), Target(Ipv6("fd00:198:18:1::12"))},
         {"fe80::5%3 1", "fd00:198:18:1::12 0", "ff02::1%2 2", "ff02::1%3 1",
          "via eth1 fe80::ff:fe00:6f2%3", "via eth0 fe80::ff:fe00:602%2"}},
        {"-4",
         TIpFamilies::Ipv4Only,
         {},
         {"255.255.255.255 1", "255.255.255.255 2", "via eth0 198.18.0.2", "via eth1 198.18.2.2"}},
        {"ff02::1 typed and asked by --local is asked once",
         TIpFamilies::Ipv6Only,
         {Target(Ipv6("ff02::1", 2), TDelivery::Multicast)},
         {"ff02::1%2 1", "ff02::1%3 2", "via eth0 fe80::ff:fe00:602%2",
          "via eth1 fe80::ff:fe00:6f2%3"}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TScanOptions options;
        options.Local = true;
        options.Families = c.Families;
        EXPECT_EQ(Describe(MakePlan(options, c.Targets, kLinks)), c.Expected);
    }
}

// A crawl's default scope holds the private and link-local blocks, the targets' blocks and the
// networks of the links that a broadcast or a multicast reached; -4 and -6 keep to their family.
TEST(MakePlan, TheCrawlsDefaultScope) {
    TScanOptions options;
    options.Crawl = true;
    const std::vector<TTarget> targets{Target(Ipv6("ff02::1", 3), TDelivery::Multicast),
                                       {Ipv6("fd00:198:18:1::"), TDelivery::Unicast, 120}};
    const auto scopeOf = [&](TIpFamilies families) {
        options.Families = families;
        const TScanPlan plan = MakePlan(options, targets, kLinks);
        std::vector<std::string> blocks;
        for (const TAddressBlock& block : plan.Crawl->Scope) {
            blocks.push_back(block.Text());
        }
        return blocks;
    };
    EXPECT_EQ(scopeOf(TIpFamilies::Both),
              (std::vector<std::string>{"10.0.0.0/8", "172.16.0.0/12", "192.168.0.0/16", "fc00::/7",
                                        "fe80::/10", "fd00:198:18:2::/64", "fd00:198:18:1::/120"}));
    EXPECT_EQ(scopeOf(TIpFamilies::Ipv4Only),
              (std::vector<std::string>{"10.0.0.0/8", "172.16.0.0/12", "192.168.0.0/16"}));
}
