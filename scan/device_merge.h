#pragma once

#include <vector>

#include "scan/agent_record.h"

// One record per device: records that one of them lists among its own addresses, or that share
// an SNMPv3 engine ID, are one device answering on several addresses (a router). The merged
// record is the first of them as given, completed with what the others add; its Addresses hold
// every address the device answered on or listed, its LLDP neighbours by local port. The order of
// first records is kept.
std::vector<TAgentRecord> MergeDevices(const std::vector<TAgentRecord>& agents);
