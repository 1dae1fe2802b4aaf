#pragma once

#include <string>
#include <string_view>

#include "discovery/neighbour_table.h"

// Six groups of two upper-case hexadecimal digits joined by `separator`: 00-1A-2B-3C-4D-5E.
std::string FormatMAC(const TMacAddress& octets, std::string_view separator);

// The MAC address of the agent at `ip` (read with ReadIpv4Text) formatted with `separator`, or the
// empty text when the text is no IPv4 address, the agent is not on a directly attached link, or it
// does not answer ARP in time. Never raises; may block the calling thread up to
// kNeighbourResolveTimeout.
std::string GetMACFromIP(const std::string& ip, char separator);
