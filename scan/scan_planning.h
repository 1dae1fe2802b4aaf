#pragma once

#include <vector>

#include "scan/local_interfaces.h"
#include "scan/scan_engine.h"
#include "scan/scan_options.h"
#include "scan/target_list.h"

// The machine's links as a scan sees them.
struct TLocalLinks {
    std::vector<TLocalInterface> Ipv4;
    std::vector<TLocalIpv6Link> Ipv6;
};

// What the command line asks of the machine's links: the targets, each with the binding it
// leaves by (a link-local or all-nodes address by the socket of its link); with --local, the
// limited broadcast out of every IPv4 interface and ff02::1 out of every IPv6 link, in the
// families kept to; and for a crawl, its scope.
TScanPlan MakePlan(const TScanOptions& options, const std::vector<TTarget>& targets,
                   const TLocalLinks& links);
