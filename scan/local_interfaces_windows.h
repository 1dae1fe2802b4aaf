#pragma once

#include <winsock2.h>
#include <ws2ipdef.h>
// The adapter records need the declarations of Winsock first.
#include <iphlpapi.h>

#include <vector>

#include "scan/local_interfaces.h"

// The interfaces of a GetAdaptersAddresses answer as LocalBroadcastInterfaces lists them: every
// IPv4 address of an adapter that is up and has link-layer broadcast, named after the adapter's
// friendly name. Windows states no broadcast address: the subnet's is taken.
std::vector<TLocalInterface> BroadcastInterfacesOf(const IP_ADAPTER_ADDRESSES* first);
// The IPv6 links of a GetAdaptersAddresses answer as LocalIpv6Links lists them: adapters that are
// up, not loopback and take multicast, with a link-local address, whose scope is the adapter's
// IPv6 interface index (the address's scope id, else the adapter's Ipv6IfIndex).
std::vector<TLocalIpv6Link> Ipv6LinksOf(const IP_ADAPTER_ADDRESSES* first);
