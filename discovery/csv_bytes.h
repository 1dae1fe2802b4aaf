#pragma once

#include <array>
#include <string>
#include <vector>

// The octets, in the code page, of the three fields of one export line: address, MAC text,
// description (or the three column captions).
using TCsvOctetLine = std::array<std::string, 3>;

// The export file's bytes: the header line, then one line per row in the given order, each
// "\"%s\";\"%s\";%s" followed by CR LF, without a byte-order mark. The third field comes from the
// network: when it holds a semicolon, a double quote, a CR or a LF it is enclosed in double quotes
// with each double quote doubled, so that readers keep the line whole; otherwise it is written
// bare. When it begins with "=", "+", "-", "@", a tab or a CR, a single quote goes before it
// (inside the double quotes), so that a spreadsheet shows the text instead of running it as a
// formula.
std::string BuildCsvBytes(const TCsvOctetLine& header, const std::vector<TCsvOctetLine>& rows);
