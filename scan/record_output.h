#pragma once

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "scan/agent_record.h"

// The ways the scanner prints the agents it found (and dot_output.h).

// One JSON object on one line (JSON Lines), without the line end: ip, mac, vendor, enterprise,
// description (as the window shows it), description_hex (the octets received), versions,
// community, the details fields, the engine fields, found_by, addresses (when more than one),
// neighbours (address, system_name, local_port) and rtt_ms. A field that is unknown is left out.
// Every control character, DEL and the C1 controls included, is escaped, so that the line is safe
// to print.
std::string JsonLine(const TAgentRecord& agent);

// `object` on one line, every control escaped as JsonLine escapes them.
std::string JsonText(const nlohmann::ordered_json& object);

// Aligned UTF-8 text with a header line of the window's column captions (plus the vendor), one
// agent a line in the order given; line breaks and other controls in a vendor or a description
// show as spaces (see TerminalText), so that each agent keeps one line and the terminal obeys
// none of them.
std::string TableText(const std::vector<TAgentRecord>& agents, bool french);

// Lines of columns as TableText aligns them: every column but the last padded to its widest
// text, two spaces between columns, no space at a line's end.
std::string AlignedText(const std::vector<std::vector<std::string>>& lines);

// The window's export of the same rows, byte for byte: its header in the chosen language, then
// address, MAC and description in the code page, after the code page's byte-order mark if it has
// one.
std::string CsvText(const std::vector<TAgentRecord>& agents, bool french);

// The agents in ascending address order.
std::vector<TAgentRecord> SortedByAddress(std::vector<TAgentRecord> agents);
