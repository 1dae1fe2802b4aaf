#pragma once

#include <string>
#include <vector>

#include "scan/agent_record.h"

// A Graphviz graph of the devices: one node per device (its name or address, then its enterprise
// or vendor), a solid edge between LLDP neighbours and a dashed one from a device to each device
// seen in its ARP table. An LLDP neighbour that is no device found is drawn too, in grey, so that
// a link leaving the devices found shows. Texts are safe to quote: controls and malformed UTF-8
// are replaced as in the table.
std::string DotText(const std::vector<TAgentRecord>& devices);
