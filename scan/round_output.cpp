/*
 * Turns each complete round's sorted agents into output while keeping one inventory across rounds,
 * seeded from the state file's previous inventory when there is one. Without a prior inventory,
 * the listing goes to standard output or --output. With one, the changes go to standard output,
 * and the listing is written only into --output. The state is written last.
 */
#include "scan/round_output.h"

#include <chrono>
#include <iostream>

#include "scan/inventory_output.h"
#include "scan/listing.h"

TRoundOutput::TRoundOutput(const TScanOptions& options, const TStateFile* state, bool french)
    : FOptions(options),
      FState(state),
      FFrench(french),
      FInventory(state != nullptr ? state->Previous() : std::nullopt) {}

void TRoundOutput::Publish(const std::vector<TAgentRecord>& sorted) {
    const bool known = FInventory.has_value();
    // The first round without a state creates an empty inventory, which Update then fills.
    TInventory& inventory = known ? *FInventory : FInventory.emplace();
    const std::vector<TInventoryEvent> events = inventory.Update(sorted, FOptions.GoneAfter);
    // Events are printed only when an inventory existed before this round.
    if (known) {
        PrintEvents(events);
    }
    if (!known || !FOptions.OutputPath.empty()) {
        Write(Listing(sorted, inventory));
    }
    std::cout.flush();
    // The state is written only when standard output is still good after the flush, so changes
    // that failed to print leave the state file unwritten.
    if (FState != nullptr && std::cout) {
        FState->Write(inventory);
    }
}

// Monitoring keeps scraping an agent that missed a round: the service discovery lists the
// inventory, the other formats what the round found.
std::string TRoundOutput::Listing(const std::vector<TAgentRecord>& sorted,
                                  const TInventory& inventory) const {
    if (FOptions.Format != TOutputFormat::ServiceDiscovery) {
        return ListingText(sorted, FOptions.Format, FFrench);
    }
    std::vector<TInventory::TRecord> records;
    for (const auto& [ip, entry] : inventory.Entries()) {
        records.push_back(entry.Record);
    }
    return ServiceDiscoveryText(records);
}

void TRoundOutput::Write(const std::string& listing) const {
    if (FOptions.OutputPath.empty()) {
        std::cout << listing;
    } else {
        WriteOutputFile(FOptions.OutputPath, listing, FFrench);
    }
}

void TRoundOutput::PrintEvents(const std::vector<TInventoryEvent>& events) const {
    if (FOptions.Format != TOutputFormat::Json) {
        std::cout << EventsTable(events);
        return;
    }
    // One time stamp serves every event line of the round.
    const std::string time = UtcTime(std::chrono::system_clock::now());
    for (const TInventoryEvent& event : events) {
        std::cout << EventLine(event, time) << '\n';
    }
}
