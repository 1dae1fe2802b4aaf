// The local interfaces from GetAdaptersAddresses.
#include "scan/local_interfaces_windows.h"

#include <cstdint>

#include "transport/exception.h"
#include "transport/wide_text_windows.h"

namespace {

// What GetAdaptersAddresses is asked for first, as Windows advises; it says when it needs more.
constexpr ULONG kFirstAnswerSize = 16 * 1024;
constexpr ULONG kAnswerFlags =
    GAA_FLAG_SKIP_ANYCAST | GAA_FLAG_SKIP_MULTICAST | GAA_FLAG_SKIP_DNS_SERVER;
constexpr ULONG kIPv4Bits = 32;

// Windows flags no broadcast capability: these are the adapter types without one.
bool IsBroadcastAdapter(const IP_ADAPTER_ADDRESSES& adapter) {
    return adapter.OperStatus == IfOperStatusUp && adapter.IfType != IF_TYPE_SOFTWARE_LOOPBACK &&
           adapter.IfType != IF_TYPE_TUNNEL && adapter.IfType != IF_TYPE_PPP;
}

std::uint32_t Netmask(ULONG prefixLength) {
    return prefixLength == 0 ? 0 : 0xFFFFFFFFu << (kIPv4Bits - prefixLength);
}

}  // namespace

std::vector<TLocalInterface> BroadcastInterfacesOf(const IP_ADAPTER_ADDRESSES* first) {
    std::vector<TLocalInterface> interfaces;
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

std::vector<TLocalInterface> LocalBroadcastInterfaces() {
    ULONG size = kFirstAnswerSize;
    std::vector<IP_ADAPTER_ADDRESSES> answer;
    ULONG result = ERROR_BUFFER_OVERFLOW;
    while (result == ERROR_BUFFER_OVERFLOW) {
        answer.resize(size / sizeof(IP_ADAPTER_ADDRESSES) + 1);
        size = static_cast<ULONG>(answer.size() * sizeof(IP_ADAPTER_ADDRESSES));
        result = ::GetAdaptersAddresses(AF_INET, kAnswerFlags, nullptr, answer.data(), &size);
    }
    if (result == ERROR_NO_DATA) {
        return {};
    }
    if (result != NO_ERROR) {
        RaiseLastOSError(static_cast<int>(result));
    }
    return BroadcastInterfacesOf(answer.data());
}
