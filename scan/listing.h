#pragma once

#include <string>
#include <vector>

#include "scan/agent_record.h"
#include "scan/scan_options.h"

// The agents, sorted by address, as a whole document of `format`: the table (nothing when there
// is no agent), the CSV export, JSON Lines, the graph, or Prometheus's service discovery.
std::string ListingText(const std::vector<TAgentRecord>& sorted, TOutputFormat format, bool french);
