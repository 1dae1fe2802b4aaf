// The local interfaces from GetAdaptersAddresses.
#include "scan/local_interfaces_windows.h"

#include <cstdint>
#include <cstring>

#include "transport/exception.h"
#include "transport/wide_text_windows.h"

namespace {

// What GetAdaptersAddresses is asked for first, as Windows advises; it says when it needs more.
constexpr ULONG kFirstAnswerSize = 16 * 1024;
// Only the unicast address lists are read, so the anycast, multicast and DNS server lists are left
// out of the answer.
constexpr ULONG kAnswerFlags =
    GAA_FLAG_SKIP_ANYCAST | GAA_FLAG_SKIP_MULTICAST | GAA_FLAG_SKIP_DNS_SERVER;
constexpr ULONG kIPv4Bits = 32;

// Windows flags no broadcast capability: these are the adapter types without one.
bool IsBroadcastAdapter(const IP_ADAPTER_ADDRESSES& adapter) {
    // Only adapters whose operational status is up are taken. An adapter that is administratively
    // enabled but down is skipped.
    return adapter.OperStatus == IfOperStatusUp && adapter.IfType != IF_TYPE_SOFTWARE_LOOPBACK &&
           adapter.IfType != IF_TYPE_TUNNEL && adapter.IfType != IF_TYPE_PPP;
}

std::uint32_t Netmask(ULONG prefixLength) {
    // A prefix of 0 is handled apart because shifting a 32-bit value by 32 is undefined. For
    // example, 24 gives 0xFFFFFF00.
    return prefixLength == 0 ? 0 : 0xFFFFFFFFu << (kIPv4Bits - prefixLength);
}

// What GetAdaptersAddresses answers for one family; no adapter at all when it has none.
std::vector<IP_ADAPTER_ADDRESSES> AdaptersOf(ULONG family) {
    // The buffer is a vector of adapter records, so it is aligned for them. Its size is rounded up
    // to whole records, plus one.
    ULONG size = kFirstAnswerSize;
    std::vector<IP_ADAPTER_ADDRESSES> answer;
    ULONG result = ERROR_BUFFER_OVERFLOW;
    while (result == ERROR_BUFFER_OVERFLOW) {
        answer.resize(size / sizeof(IP_ADAPTER_ADDRESSES) + 1);
        size = static_cast<ULONG>(answer.size() * sizeof(IP_ADAPTER_ADDRESSES));
        // On ERROR_BUFFER_OVERFLOW the call writes the size it needs into `size`, and the loop
        // grows the buffer to that size and asks again.
        result = ::GetAdaptersAddresses(family, kAnswerFlags, nullptr, answer.data(), &size);
    }
    if (result == ERROR_NO_DATA) {
        // A family that no adapter has gives an empty list, not an error.
        return {};
    }
    if (result != NO_ERROR) {
        RaiseLastOSError(static_cast<int>(result));
    }
    return answer;
}

}  // namespace

std::vector<TLocalInterface> BroadcastInterfacesOf(const IP_ADAPTER_ADDRESSES* first) {
    std::vector<TLocalInterface> interfaces;
    // The adapters, and each adapter's unicast addresses, are linked lists whose Next pointers
    // point into the same buffer.
    for (const IP_ADAPTER_ADDRESSES* adapter = first; adapter != nullptr; adapter = adapter->Next) {
        if (!IsBroadcastAdapter(*adapter)) {
            continue;
        }
        for (const IP_ADAPTER_UNICAST_ADDRESS* unicast = adapter->FirstUnicastAddress;
             unicast != nullptr; unicast = unicast->Next) {
            const sockaddr* address = unicast->Address.lpSockaddr;
            if (address == nullptr || address->sa_family != AF_INET) {
                continue;
            }
            const std::uint32_t host =
                ntohl(reinterpret_cast<const sockaddr_in*>(address)->sin_addr.s_addr);
            interfaces.push_back({WideToUtf8(adapter->FriendlyName), host,
                                  SubnetBroadcast(host, Netmask(unicast->OnLinkPrefixLength)),
                                  adapter->IfIndex});
        }
    }
    return interfaces;
}

std::vector<TLocalIpv6Link> Ipv6LinksOf(const IP_ADAPTER_ADDRESSES* first) {
    std::vector<TLocalIpv6Link> links;
    for (const IP_ADAPTER_ADDRESSES* adapter = first; adapter != nullptr; adapter = adapter->Next) {
        // The multicast check relies on IP_ADAPTER_NO_MULTICAST, since that flag is what the
        // adapter record offers for it.
        if (adapter->OperStatus != IfOperStatusUp || adapter->IfType == IF_TYPE_SOFTWARE_LOOPBACK ||
            (adapter->Flags & IP_ADAPTER_NO_MULTICAST) != 0) {
            continue;
        }
        // Windows groups addresses by adapter, so each adapter gives at most one link with no
        // merging by name. Two adapters with the same friendly name stay two links.
        TLocalIpv6Link link{WideToUtf8(adapter->FriendlyName), {}, {}};
        for (const IP_ADAPTER_UNICAST_ADDRESS* unicast = adapter->FirstUnicastAddress;
             unicast != nullptr; unicast = unicast->Next) {
            const sockaddr* address = unicast->Address.lpSockaddr;
            if (address == nullptr || address->sa_family != AF_INET6) {
                continue;
            }
            const auto& record = *reinterpret_cast<const sockaddr_in6*>(address);
            THostAddress::TOctets octets{};
            std::memcpy(octets.data(), &record.sin6_addr, octets.size());
            // Wine leaves Ipv6IfIndex 0 and puts the index in the address's scope alone.
            const THostAddress host = THostAddress::Ipv6(
                octets, record.sin6_scope_id != 0 ? record.sin6_scope_id : adapter->Ipv6IfIndex);
            // The rule is the same as the getifaddrs one: the first link-local address is kept,
            // and every other address becomes a network with its on-link prefix.
            if (!host.IsLinkLocal()) {
                link.Networks.push_back(TAddressBlock::Of(host, unicast->OnLinkPrefixLength));
            } else if (link.LinkLocal.IsIpv4()) {
                link.LinkLocal = host;
            }
        }
        // Adapters without a link-local address are left out.
        if (!link.LinkLocal.IsIpv4()) {
            links.push_back(std::move(link));
        }
    }
    return links;
}

std::vector<TLocalInterface> LocalBroadcastInterfaces() {
    // The vector that AdaptersOf returns lives until the end of this full expression. So the
    // adapter pointers stay valid while BroadcastInterfacesOf reads them, and its entries keep no
    // pointer into the buffer.
    return BroadcastInterfacesOf(AdaptersOf(AF_INET).data());
}

std::vector<TLocalIpv6Link> LocalIpv6Links() {
    return Ipv6LinksOf(AdaptersOf(AF_INET6).data());
}
