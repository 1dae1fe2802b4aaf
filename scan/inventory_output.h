#pragma once

// How the changes of an inventory are printed, and what is written for monitoring.

#include <chrono>
#include <string>
#include <vector>

#include "scan/inventory.h"

// A moment in RFC 3339's text, in UTC to the second: "2026-12-13T15:04:05Z".
std::string UtcTime(std::chrono::system_clock::time_point moment);

// One event on one JSON line, without the line end: "event" ("new", "gone" or "changed"), "time",
// the record's fields, and for a change "changed", the fields that changed.
std::string EventLine(const TInventoryEvent& event, const std::string& time);

// The events as aligned lines: "+" for new, "-" for gone, "~" for changed, then the address, MAC
// address, vendor and description, and what changed; controls show as spaces.
std::string EventsTable(const std::vector<TInventoryEvent>& events);

// Prometheus's file-based service discovery of the agents (file_sd_configs): a JSON array of one
// group per agent, its address as the target ("[...]" around IPv6) and as labels its sys_name,
// vendor, enterprise and snmp_version ("2c" where it answered 2c, else "1", else "3"), those that
// are known. Never its community, which is a secret. In address order.
std::string ServiceDiscoveryText(const std::vector<TInventory::TRecord>& records);
