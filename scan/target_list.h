#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "discovery/host_address.h"
#include "scan/delivery.h"
#include "scan/local_interfaces.h"
#include "transport/exception.h"

// A target that cannot be used; the message, in the chosen language, names it.
class ETargetError : public EException {
  public:
    using EException::EException;
};

// The address families a scan keeps to (-4, -6).
enum class TIpFamilies { Both, Ipv4Only, Ipv6Only };

struct TTarget {
    THostAddress Address;  // a link-local or multicast IPv6 one with its interface as scope
    TDelivery Delivery;
    int Prefix;  // of the block typed; the address's bits for an address or a name
};

// What targets are read against: the machine's links, and the families kept to.
struct TTargetRules {
    std::vector<std::uint32_t> LocalBroadcasts;  // IPv4 broadcasts of the local subnets
    std::vector<TLocalIpv6Link> Ipv6Links;       // the interfaces that a zone may name
    TIpFamilies Families = TIpFamilies::Both;
};

// The addresses the targets stand for, each once, in the order given (a block's in ascending
// order). A target is an address, a block or a host name:
// - an IPv4 address in strict dotted decimal, a broadcast when it is 255.255.255.255 or one of
//   the local broadcasts;
// - an IPv6 address, link-local ones (fe80::/10) with the interface of their link as a zone
//   ("fe80::1%eth0": an IPv6 link's name or number); ff02::1 with a zone is the all-nodes
//   multicast of that link;
// - a block "address/len" of at most 65,536 addresses (an IPv4 /16 or an IPv6 /112), host bits
//   ignored, an IPv4 block's network and broadcast addresses left out below a /31;
// - a host name, each of its addresses in the families kept to.
// Raises ETargetError for a malformed address or block, a prefix length beyond the family's
// bits, a larger block, an address no agent can answer from (0.0.0.0, ::, multicast but
// ff02::1), a link-local address without a zone or a zone elsewhere, a zone that names no IPv6
// link, an address of a family not kept to, and a name that does not resolve.
std::vector<TTarget> ExpandTargets(const std::vector<std::string>& targets,
                                   const TTargetRules& rules, bool french);
