#pragma once

#include <vector>

#include "scan/agent_record.h"

// One record per device: records that one of them lists among its own addresses, that share an
// SNMPv3 engine ID, or an IPv6 one and another whose MAC is the same on the same local link, are
// one device answering on several addresses (a router, a host of both families). The merged
// record is the first of them as given, an IPv4 one if any, completed with what the others add;
// its Addresses hold every address the device answered on or listed, its LLDP neighbours by local
// port. The devices keep the order of their first records.
std::vector<TAgentRecord> MergeDevices(const std::vector<TAgentRecord>& agents);
