#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "transport/exception.h"

// A target that cannot be used; the message, in the chosen language, names it.
class ETargetError : public EException {
  public:
    using EException::EException;
};

struct TTarget {
    std::uint32_t Address;  // host byte order
    bool Broadcast;
    int Prefix = 32;  // of the block typed; 32 for an address or a name
};

// The addresses the targets stand for, each once, in the order given (a block's in ascending
// order). A target is an IPv4 address in strict dotted decimal, a block "a.b.c.d/len" of at most
// a /16 (its network and broadcast addresses left out below a /31; host bits in a.b.c.d are
// ignored), or a host name resolved to IPv4. An address is a broadcast when it is
// 255.255.255.255 or one of `localBroadcasts`. Raises ETargetError for a malformed address or
// block, a prefix length outside 0..32, a larger block, and a name that does not resolve.
std::vector<TTarget> ExpandTargets(const std::vector<std::string>& targets,
                                   const std::vector<std::uint32_t>& localBroadcasts, bool french);
