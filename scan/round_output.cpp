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
    TInventory& inventory = known ? *FInventory : FInventory.emplace();
    const std::vector<TInventoryEvent> events = inventory.Update(sorted, FOptions.GoneAfter);
    if (known) {
        PrintEvents(events);
    }
    if (!known || !FOptions.OutputPath.empty()) {
        Write(ListingText(sorted, FOptions.Format, FFrench));
    }
    std::cout.flush();
    if (FState != nullptr && std::cout) {
        FState->Write(inventory);
    }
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
    const std::string time = UtcTime(std::chrono::system_clock::now());
    for (const TInventoryEvent& event : events) {
        std::cout << EventLine(event, time) << '\n';
    }
}
