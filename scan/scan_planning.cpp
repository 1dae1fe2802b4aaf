/*
 * Turns the options, the resolved targets and the machine's links into a TScanPlan through a
 * one-use TPlanMaker. The targets go in first, then with --local a broadcast or all-nodes target
 * for each link, then the crawl, and the request settings are copied last. The crawl's default
 * scope reads the finished target list. A binding is a 1-based index into the plan's Links, and 0
 * is the default socket.
 */
#include "scan/scan_planning.h"

#include <algorithm>

#include "snmp/ip_address.h"

namespace {

// True unless the option keeps only the other family, so Both keeps every address.
bool Kept(TIpFamilies families, const THostAddress& address) {
    return families != (address.IsIpv4() ? TIpFamilies::Ipv6Only : TIpFamilies::Ipv4Only);
}

// What a crawl may ask when no --scope says: the private blocks (RFC 1918, RFC 4193) and the
// link-local one, the blocks of the targets, and the networks of the links that a broadcast or
// multicast target reaches.
std::vector<TAddressBlock> DefaultScope(const TScanPlan& plan, const TLocalLinks& links) {
    std::vector<TAddressBlock> scope = {
        {THostAddress::Ipv4(0x0A000000), 8},  {THostAddress::Ipv4(0xAC100000), 12},
        {THostAddress::Ipv4(0xC0A80000), 16}, {*THostAddress::Parse("fc00::"), 7},
        {*THostAddress::Parse("fe80::"), 10},
    };
    for (const TScanPlan::TTargetAddress& target : plan.Targets) {
        const THostAddress& address = target.Address;
        // A unicast target adds its own block; with no block it adds a single address of the
        // family's full width.
        if (target.Delivery == TDelivery::Unicast) {
            scope.push_back(
                TAddressBlock::Of(address, target.Block.value_or(AddressBits(address.Family()))));
            continue;
        }
        // A limited broadcast matches every IPv4 link, and a directed one only the link whose
        // broadcast address it is. Each match adds the block spanned by that link's address and
        // broadcast.
        for (const TLocalInterface& link : links.Ipv4) {
            if (address == THostAddress::Ipv4(kLimitedBroadcast) ||
                address == THostAddress::Ipv4(link.Broadcast)) {
                scope.push_back(TAddressBlock::OfBroadcast(link.Address, link.Broadcast));
            }
        }
        // A non-unicast IPv6 target adds the networks of the link whose link-local address has the
        // same scope id; IPv4 targets never match here.
        for (const TLocalIpv6Link& link : links.Ipv6) {
            if (!address.IsIpv4() && address.ScopeId() == link.LinkLocal.ScopeId()) {
                scope.insert(scope.end(), link.Networks.begin(), link.Networks.end());
            }
        }
    }
    return scope;
}

class TPlanMaker {
  public:
    // Holds references only, so the options and links must outlive the maker. Make moves the plan
    // out and is meant to be called once.
    TPlanMaker(const TScanOptions& options, const TLocalLinks& links)
        : FOptions(options), FLinks(links) {}

    TScanPlan Make(const std::vector<TTarget>& targets) {
        for (const TTarget& target : targets) {
            Add(target.Address, target.Delivery, target.Prefix);
        }
        if (FOptions.Local) {
            AddLocalLinks();
        }
        if (FOptions.Crawl) {
            FPlan.Crawl = CrawlPlan();
        }
        FPlan.Communities = FOptions.Communities;
        FPlan.SnmpVersion = FOptions.SnmpVersion;
        FPlan.V3 = FOptions.V3;
        FPlan.Details = FOptions.Details;
        FPlan.Retries = FOptions.Retries;
        FPlan.Rate = FOptions.Rate;
        FPlan.WaitMs = FOptions.WaitMs;
        return std::move(FPlan);
    }

  private:
    void Add(const THostAddress& address, TDelivery delivery, int prefix, std::size_t binding = 0) {
        // A scoped IPv6 address given no binding is sent by its link's socket. An IPv4 address, or
        // one with scope id 0, keeps binding 0.
        if (binding == 0 && !address.IsIpv4() && address.ScopeId() != 0) {
            binding = Ipv6Binding(address.ScopeId());
        }
        const auto same = [&](const auto& each) {
            return each.Address == address && each.Binding == binding;
        };
        // The same address on the same binding is added once. The limited broadcast out of two
        // interfaces stays twice because their bindings differ.
        if (std::none_of(FPlan.Targets.begin(), FPlan.Targets.end(), same)) {
            std::optional<int> block;
            // Only a prefix shorter than the address width is kept as the block: an IPv4 address
            // with prefix 24 keeps block 24, and with 32 it keeps none.
            if (prefix < AddressBits(address.Family())) {
                block = prefix;
            }
            FPlan.Targets.push_back({address, delivery, binding, block});
        }
    }

    // The binding of the IPv6 link of interface `index`, added at its first use.
    std::size_t Ipv6Binding(std::uint32_t index) {
        // The link at index i is binding i + 1, which leaves 0 free for the default socket.
        for (std::size_t i = 0; i < FPlan.Links.size(); ++i) {
            if (!FPlan.Links[i].Address.IsIpv4() && FPlan.Links[i].Address.ScopeId() == index) {
                return i + 1;
            }
        }
        for (const TLocalIpv6Link& link : FLinks.Ipv6) {
            if (link.LinkLocal.ScopeId() == index) {
                FPlan.Links.push_back({link.Name, link.LinkLocal});
            }
        }
        return FPlan.Links.size();
    }

    void AddLocalLinks() {
        const THostAddress broadcast = THostAddress::Ipv4(kLimitedBroadcast);
        if (Kept(FOptions.Families, broadcast)) {
            for (const TLocalInterface& link : FLinks.Ipv4) {
                // Each interface gets its own Links entry first, so the broadcast added next takes
                // that entry's 1-based index as its binding.
                FPlan.Links.push_back({link.Name, THostAddress::Ipv4(link.Address)});
                Add(broadcast, TDelivery::Broadcast, 32, FPlan.Links.size());
            }
        }
        const THostAddress allNodes = *THostAddress::Parse("ff02::1");
        if (Kept(FOptions.Families, allNodes)) {
            for (const TLocalIpv6Link& link : FLinks.Ipv6) {
                const std::uint32_t index = link.LinkLocal.ScopeId();
                // The all-nodes address carries the link's interface index as its scope id.
                // Binding 0 lets Add find or create the binding of that link.
                Add(THostAddress::Ipv6(allNodes.Ipv6Octets(), index), TDelivery::Multicast, 128);
            }
        }
    }

    TCrawlPlan CrawlPlan() const {
        TCrawlPlan crawl;
        crawl.Scope = FOptions.Scope.empty() ? DefaultScope(FPlan, FLinks) : FOptions.Scope;
        // This also applies to a --scope list: blocks of an excluded family are dropped.
        std::erase_if(crawl.Scope, [this](const TAddressBlock& block) {
            return !Kept(FOptions.Families, block.Network);
        });
        crawl.Rounds = FOptions.Depth;
        crawl.SweepPrefix = FOptions.CrawlSweepPrefix;
        // Set only without --details, since the detail objects already include sysObjectID.
        crawl.AskObjectId = !FOptions.Details;
        return crawl;
    }

    const TScanOptions& FOptions;
    const TLocalLinks& FLinks;
    TScanPlan FPlan;
};

}  // namespace

TScanPlan MakePlan(const TScanOptions& options, const std::vector<TTarget>& targets,
                   const TLocalLinks& links) {
    return TPlanMaker(options, links).Make(targets);
}
