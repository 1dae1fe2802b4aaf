#include "discovery/csv_bytes.h"

#include <string_view>

namespace {

constexpr char kLineEnd[] = "\r\n";

// A spreadsheet takes a cell that begins with one of these for a formula.
constexpr std::string_view kFormulaStarts = "=+-@\t\r";
// Written before such a description, so that a spreadsheet shows it as text.
constexpr char kTextMark = '\'';

bool NeedsQuoting(std::string_view field) {
    return field.find_first_of(";\"\r\n") != std::string_view::npos;
}

bool StartsAsFormula(std::string_view field) {
    return !field.empty() && kFormulaStarts.find(field.front()) != std::string_view::npos;
}

// The description arrives from any agent on the network; it must neither break the line nor run
// as a formula in the spreadsheet that opens the file.
std::string DescriptionField(const std::string& description) {
    std::string field = description;
    if (StartsAsFormula(field)) {
        field.insert(field.begin(), kTextMark);
    }
    if (!NeedsQuoting(field)) {
        return field;
    }
    std::string quoted = "\"";
    for (const char octet : field) {
        quoted += octet == '"' ? std::string("\"\"") : std::string(1, octet);
    }
    return quoted + '"';
}

std::string Line(const TCsvOctetLine& fields) {
    return '"' + fields[0] + "\";\"" + fields[1] + "\";" + DescriptionField(fields[2]) + kLineEnd;
}

}  // namespace

std::string BuildCsvBytes(const TCsvOctetLine& header, const std::vector<TCsvOctetLine>& rows) {
    std::string bytes = Line(header);
    for (const TCsvOctetLine& row : rows) {
        bytes += Line(row);
    }
    return bytes;
}
