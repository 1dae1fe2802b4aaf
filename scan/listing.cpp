/*
 * Picks the text for the already-sorted records by output format. JSON lines, one per agent, are
 * the fallback after the switch.
 */
#include "scan/listing.h"

#include "scan/dot_output.h"
#include "scan/inventory_output.h"
#include "scan/record_output.h"

std::string ListingText(const std::vector<TAgentRecord>& sorted, TOutputFormat format,
                        bool french) {
    switch (format) {
        case TOutputFormat::Table:
            // With no records, the table format gives no text at all.
            return sorted.empty() ? std::string() : TableText(sorted, french);
        case TOutputFormat::Csv:
            return CsvText(sorted, french);
        case TOutputFormat::Dot:
            return DotText(sorted);
        case TOutputFormat::Json:
            // Leaves the switch for the JSON-lines loop below.
            break;
        case TOutputFormat::ServiceDiscovery: {
            std::vector<TInventory::TRecord> records;
            for (const TAgentRecord& agent : sorted) {
                // Parsed from the same JsonLine, so service discovery reads the fields that JSON
                // output prints.
                records.push_back(TInventory::TRecord::parse(JsonLine(agent)));
            }
            return ServiceDiscoveryText(records);
        }
    }
    std::string lines;
    for (const TAgentRecord& agent : sorted) {
        lines += JsonLine(agent) + "\n";
    }
    return lines;
}
