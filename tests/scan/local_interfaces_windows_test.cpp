// The local interfaces on Windows: what GetAdaptersAddresses answers becoming the scanner's list,
// from adapters built here, and the system's own answer.
#include "scan/local_interfaces_windows.h"

#include <gtest/gtest.h>
#include <ws2tcpip.h>

#include <cstdint>
#include <list>
#include <string>
#include <vector>

#include "tests/scan/test_text.h"

namespace {

// One adapter of a made-up answer, with its addresses.
struct TAdapterSpec {
    const wchar_t* Name;
    IFTYPE Type;
    IF_OPER_STATUS Status;
    IF_INDEX Index;
    // A colon in the text makes it IPv6; otherwise it is parsed as dotted IPv4.
    std::vector<std::pair<const char*, ULONG>> Addresses;  // IPv4 or IPv6 text, prefix length
    // Copied into the adapter's Flags, for example IP_ADAPTER_NO_MULTICAST.
    ULONG Flags = 0;
    // As Wine answers: the index in a link-local address's scope, none in Ipv6IfIndex.
    bool ScopeInAddress = false;
};

// A GetAdaptersAddresses answer: the records and everything they point to.
class TAdapterList {
  public:
    // Builds the records in order: each address is chained through Next onto its adapter, and the
    // adapters are then chained to each other. This matches how the system hands them back.
    explicit TAdapterList(const std::vector<TAdapterSpec>& specs) {
        for (const TAdapterSpec& spec : specs) {
            // emplace_back() value-initializes the record, so every field not set here is zero or
            // null. That includes Next on the last adapter and FirstUnicastAddress on an adapter
            // with no addresses.
            IP_ADAPTER_ADDRESSES& adapter = FAdapters.emplace_back();
            adapter.FriendlyName = const_cast<wchar_t*>(spec.Name);
            adapter.IfType = spec.Type;
            adapter.OperStatus = spec.Status;
            adapter.IfIndex = spec.Index;
            // Zero here when the spec says the scope lives in the address itself.
            adapter.Ipv6IfIndex = spec.ScopeInAddress ? 0 : spec.Index;
            adapter.Flags = spec.Flags;
            IP_ADAPTER_UNICAST_ADDRESS* previous = nullptr;
            for (const auto& [text, prefixLength] : spec.Addresses) {
                IP_ADAPTER_UNICAST_ADDRESS& unicast = FUnicasts.emplace_back();
                sockaddr_storage& address = FAddresses.emplace_back();
                const bool v6 = std::string(text).find(':') != std::string::npos;
                address.ss_family = v6 ? AF_INET6 : AF_INET;
                if (v6) {
                    auto& ipv6 = reinterpret_cast<sockaddr_in6&>(address);
                    inet_pton(AF_INET6, text, &ipv6.sin6_addr);
                    // Only link-local addresses carry a scope, so only they get the adapter's
                    // index as their scope ID.
                    if (spec.ScopeInAddress && IN6_IS_ADDR_LINKLOCAL(&ipv6.sin6_addr)) {
                        ipv6.sin6_scope_id = spec.Index;
                    }
                } else {
                    reinterpret_cast<sockaddr_in&>(address).sin_addr.s_addr = inet_addr(text);
                }
                // The pointer stays valid because FAddresses is a list whose elements never move.
                unicast.Address.lpSockaddr = reinterpret_cast<sockaddr*>(&address);
                unicast.OnLinkPrefixLength = static_cast<UINT8>(prefixLength);
                (previous != nullptr ? previous->Next : adapter.FirstUnicastAddress) = &unicast;
                // previous lets the next address be appended after this one, which keeps the
                // spec's order.
                previous = &unicast;
            }
        }
        // Each adapter points to the next one; the last keeps its null Next.
        for (auto adapter = FAdapters.begin(); std::next(adapter) != FAdapters.end(); ++adapter) {
            adapter->Next = &*std::next(adapter);
        }
    }

    // Points into FAdapters, so it is usable only while this TAdapterList lives.
    const IP_ADAPTER_ADDRESSES* First() const { return &FAdapters.front(); }

  private:
    // Lists: their elements stay where they are while more are added.
    std::list<IP_ADAPTER_ADDRESSES> FAdapters;
    // These hold what the adapters' pointers refer to, so they must outlive every use of First().
    std::list<IP_ADAPTER_UNICAST_ADDRESS> FUnicasts;
    std::list<sockaddr_storage> FAddresses;
};

std::string Describe(const std::vector<TLocalInterface>& interfaces) {
    std::string text;
    for (const TLocalInterface& each : interfaces) {
        text += each.Name + " " + DottedText(each.Address) + " " + DottedText(each.Broadcast) +
                " index " + std::to_string(each.Index) + "\n";
    }
    return text;
}

TEST(BroadcastInterfacesOf, UpIPv4AddressesOfAdaptersWithBroadcast) {
    const TAdapterList answer({
        {L"Ethernet",
         IF_TYPE_ETHERNET_CSMACD,
         IfOperStatusUp,
         4,
         {{"198.18.0.1", 24}, {"::1", 128}, {"198.18.4.1", 22}}},
        {L"Loopback Pseudo-Interface 1",
         IF_TYPE_SOFTWARE_LOOPBACK,
         IfOperStatusUp,
         1,
         {{"127.0.0.1", 8}}},
        {L"Wi-Fi", IF_TYPE_IEEE80211, IfOperStatusDown, 7, {{"198.18.2.1", 24}}},
        {L"VPN", IF_TYPE_PPP, IfOperStatusUp, 9, {{"198.18.3.1", 32}}},
        {L"Teredo", IF_TYPE_TUNNEL, IfOperStatusUp, 11, {{"198.18.6.1", 24}}},
        {L"Réseau 2",
         IF_TYPE_ETHERNET_CSMACD,
         IfOperStatusUp,
         12,
         {{"198.18.5.0", 31}, {"198.18.7.1", 32}, {"10.1.2.3", 8}}},
        {L"Wi-Fi 2", IF_TYPE_IEEE80211, IfOperStatusUp, 13, {}},
    });
    EXPECT_EQ(Describe(BroadcastInterfacesOf(answer.First())),
              "Ethernet 198.18.0.1 198.18.0.255 index 4\n"
              "Ethernet 198.18.4.1 198.18.7.255 index 4\n"
              "Réseau 2 198.18.5.0 255.255.255.255 index 12\n"
              "Réseau 2 198.18.7.1 255.255.255.255 index 12\n"
              "Réseau 2 10.1.2.3 10.255.255.255 index 12\n");
}

TEST(Ipv6LinksOf, UpAdaptersThatTakeMulticastWithTheirLinkLocalAddress) {
    // Ethernet keeps its first link-local address and ignores the later fe80::2. Its networks are
    // the non-link-local IPv6 prefixes only. Réseau 2's scope comes from the address itself. The
    // no-multicast adapter is left out, and so are the one with only a global address, loopback
    // and the down adapter.
    const TAdapterList answer({
        {L"Ethernet",
         IF_TYPE_ETHERNET_CSMACD,
         IfOperStatusUp,
         4,
         {{"198.18.0.1", 24}, {"fd00:198:18::2", 64}, {"fe80::ff:fe00:602", 64}, {"fe80::2", 64}}},
        {L"Loopback Pseudo-Interface 1",
         IF_TYPE_SOFTWARE_LOOPBACK,
         IfOperStatusUp,
         1,
         {{"::1", 128}}},
        {L"Wi-Fi", IF_TYPE_IEEE80211, IfOperStatusDown, 7, {{"fe80::7", 64}}},
        {L"Réseau 2", IF_TYPE_ETHERNET_CSMACD, IfOperStatusUp, 12, {{"fe80::c", 64}}, 0, true},
        {L"No multicast",
         IF_TYPE_ETHERNET_CSMACD,
         IfOperStatusUp,
         13,
         {{"fe80::d", 64}},
         IP_ADAPTER_NO_MULTICAST},
        {L"Global only", IF_TYPE_ETHERNET_CSMACD, IfOperStatusUp, 14, {{"fd00::e", 64}}},
    });
    std::string text;
    // The output is "name link-local%scope" followed by each network block.
    for (const TLocalIpv6Link& link : Ipv6LinksOf(answer.First())) {
        text += link.Name + " " + link.LinkLocal.Text() + "%" +
                std::to_string(link.LinkLocal.ScopeId());
        for (const TAddressBlock& network : link.Networks) {
            text += " " + network.Text();
        }
        text += "\n";
    }
    EXPECT_EQ(text,
              "Ethernet fe80::ff:fe00:602%4 fd00:198:18::/64\n"
              "Réseau 2 fe80::c%12\n");
}

// Whatever the machine has: no loopback address, and a broadcast that covers its address.
TEST(LocalBroadcastInterfaces, TheSystemsAnswer) {
    for (const TLocalInterface& each : LocalBroadcastInterfaces()) {
        SCOPED_TRACE(each.Name + " " + DottedText(each.Address));
        EXPECT_FALSE(each.Name.empty());
        // A first octet of 127 would be a loopback address.
        EXPECT_NE(each.Address >> 24, 127u);
        // Every bit set in the address must also be set in the broadcast, which holds for any host
        // address inside its subnet.
        EXPECT_EQ(each.Broadcast & each.Address, each.Address);
        EXPECT_NE(each.Index, 0u);
    }
}

}  // namespace
