#pragma once

#include <optional>
#include <vector>

#include "scan/agent_record.h"
#include "scan/inventory.h"
#include "scan/scan_options.h"
#include "scan/state_file.h"

// What the agents of a complete round become: the listing in the chosen format, to standard
// output or into --output; with an inventory from before (a state file, or the rounds before in a
// watch), the changes instead on standard output, the listing still into --output; then the state.
class TRoundOutput {
  public:
    // `state` may be null: no state file.
    TRoundOutput(const TScanOptions& options, const TStateFile* state, bool french);

    // A round's agents, sorted by address. Raises EFileError when a file cannot be written; a
    // state is written once what changed has reached standard output.
    void Publish(const std::vector<TAgentRecord>& sorted);

  private:
    std::string Listing(const std::vector<TAgentRecord>& sorted, const TInventory& inventory) const;
    void Write(const std::string& listing) const;
    void PrintEvents(const std::vector<TInventoryEvent>& events) const;

    const TScanOptions& FOptions;
    const TStateFile* FState;
    bool FFrench;
    std::optional<TInventory> FInventory;  // none before the first round without a state
};
