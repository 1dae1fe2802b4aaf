// The local interfaces from getifaddrs.
#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>

#include <algorithm>
#include <cerrno>
#include <memory>

#include "scan/local_interfaces.h"
#include "transport/exception.h"

namespace {

// Frees the whole getifaddrs list at once. Every sockaddr pointer of every entry points into that
// list, so both listing functions keep it alive for their whole loop.
struct TAddressListFree {
    void operator()(ifaddrs* list) const { ::freeifaddrs(list); }
};

// Every address of every interface, as the system lists them.
std::unique_ptr<ifaddrs, TAddressListFree> AddressList() {
    ifaddrs* first = nullptr;
    // A failed getifaddrs sets errno, which is raised as an EOSError.
    if (::getifaddrs(&first) != 0) {
        RaiseLastOSError(errno);
    }
    return std::unique_ptr<ifaddrs, TAddressListFree>(first);
}

std::uint32_t HostOrder(const sockaddr* address) {
    return ntohl(reinterpret_cast<const sockaddr_in*>(address)->sin_addr.s_addr);
}

bool IsBroadcastIPv4(const ifaddrs& entry) {
    const unsigned flags = entry.ifa_flags;
    // The netmask has to be present because BroadcastOf reads it without checking.
    return entry.ifa_addr != nullptr && entry.ifa_addr->sa_family == AF_INET &&
           entry.ifa_netmask != nullptr && (flags & IFF_UP) != 0 && (flags & IFF_BROADCAST) != 0 &&
           (flags & IFF_LOOPBACK) == 0;
}

// An address added without a broadcast is listed with the address itself in its place; the
// kernel then treats the subnet's directed broadcast as the broadcast.
std::uint32_t BroadcastOf(const ifaddrs& entry, std::uint32_t address) {
    const std::uint32_t stated =
        entry.ifa_broadaddr != nullptr ? HostOrder(entry.ifa_broadaddr) : 0;
    if (stated != 0 && stated != address) {
        return stated;
    }
    return SubnetBroadcast(address, HostOrder(entry.ifa_netmask));
}

bool IsMulticastIPv6(const ifaddrs& entry) {
    const unsigned flags = entry.ifa_flags;
    return entry.ifa_addr != nullptr && entry.ifa_addr->sa_family == AF_INET6 &&
           entry.ifa_netmask != nullptr && (flags & IFF_UP) != 0 && (flags & IFF_MULTICAST) != 0 &&
           (flags & IFF_LOOPBACK) == 0;
}

// Counts the set bits of all 16 mask bytes, so ffff:ffff:ffff:ffff:: gives 64.
int PrefixLength(const sockaddr* netmask) {
    int length = 0;
    for (const std::uint8_t octet :
         reinterpret_cast<const sockaddr_in6*>(netmask)->sin6_addr.s6_addr) {
        length += __builtin_popcount(octet);
    }
    return length;
}

THostAddress Ipv6Of(const sockaddr* address) {
    const auto& record = *reinterpret_cast<const sockaddr_in6*>(address);
    THostAddress::TOctets octets{};
    std::copy(std::begin(record.sin6_addr.s6_addr), std::end(record.sin6_addr.s6_addr),
              octets.begin());
    // The scope id is kept, so a link-local address stays tied to its interface index.
    return THostAddress::Ipv6(octets, record.sin6_scope_id);
}

}  // namespace

std::vector<TLocalInterface> LocalBroadcastInterfaces() {
    const std::unique_ptr<ifaddrs, TAddressListFree> list = AddressList();
    std::vector<TLocalInterface> interfaces;
    for (const ifaddrs* entry = list.get(); entry != nullptr; entry = entry->ifa_next) {
        if (!IsBroadcastIPv4(*entry)) {
            continue;
        }
        const std::uint32_t address = HostOrder(entry->ifa_addr);
        interfaces.push_back({entry->ifa_name, address, BroadcastOf(*entry, address),
                              ::if_nametoindex(entry->ifa_name)});
    }
    return interfaces;
}

std::vector<TLocalIpv6Link> LocalIpv6Links() {
    const std::unique_ptr<ifaddrs, TAddressListFree> list = AddressList();
    std::vector<TLocalIpv6Link> links;
    for (const ifaddrs* entry = list.get(); entry != nullptr; entry = entry->ifa_next) {
        if (!IsMulticastIPv6(*entry)) {
            continue;
        }
        // getifaddrs lists each address as its own entry, so the entries of one interface are
        // merged by name. The links keep the order in which each name first appears.
        auto link = std::find_if(links.begin(), links.end(), [entry](const auto& each) {
            return each.Name == entry->ifa_name;
        });
        if (link == links.end()) {
            link = links.insert(links.end(), {entry->ifa_name, {}, {}});
        }
        const THostAddress address = Ipv6Of(entry->ifa_addr);
        // A link starts with an IPv4 LinkLocal, and it stays IPv4 until a link-local address is
        // seen. So only the first one is kept; every other address becomes one of the link's
        // networks.
        if (!address.IsLinkLocal()) {
            link->Networks.push_back(TAddressBlock::Of(address, PrefixLength(entry->ifa_netmask)));
        } else if (link->LinkLocal.IsIpv4()) {
            link->LinkLocal = address;
        }
    }
    // A link that never got a link-local address has no address to send to ff02::1 from, so it is
    // dropped.
    std::erase_if(links, [](const auto& link) { return link.LinkLocal.IsIpv4(); });
    return links;
}
