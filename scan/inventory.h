#pragma once

// What is known of the agents between rounds of a watch, or between runs with a state file: each
// agent's last record, as its JSON object, and how many rounds in a row it has missed.

#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "scan/agent_record.h"
#include "transport/exception.h"

// A state text that cannot be read as an inventory, and why.
class EStateError : public EException {
  public:
    enum class TReason { Empty, NotJson, NotAState };
    explicit EStateError(TReason reason) : EException("state file unusable"), FReason(reason) {}
    TReason Reason() const { return FReason; }

  private:
    TReason FReason;
};

// What a round changed.
struct TInventoryEvent {
    enum class TKind { New, Gone, Changed };
    TKind Kind;
    nlohmann::ordered_json Record;  // the agent's record, as JsonLine writes it
    std::vector<std::string>
        Changed;  // of a Changed: the fields that changed, "reboot" for a restart
};

class TInventory {
  public:
    using TRecord = nlohmann::ordered_json;
    struct TEntry {
        TRecord Record;
        int Missed = 0;  // rounds in a row without it
    };

    // The agents of one round, as its scan found them; the events, in address order. An agent
    // that was not found is gone once it has missed `goneAfter` rounds in a row. A field that the
    // round did not learn keeps its value of before, so that one lost answer changes nothing.
    std::vector<TInventoryEvent> Update(const std::vector<TAgentRecord>& round, int goneAfter);

    // The agents known, by their "ip".
    const std::map<std::string, TEntry>& Entries() const { return FEntries; }

    // The state file's text: a JSON object with its version and every entry.
    std::string StateText() const;
    // The inventory that StateText wrote. Raises EStateError for an empty text, a text that is no
    // JSON, another version, or entries that are not records.
    static TInventory FromStateText(const std::string& text);

  private:
    std::map<std::string, TEntry> FEntries;
};

// The fields of a record whose change a watch reports: description, mac, versions, community, the
// details other than the uptime, and engine_id; "reboot" when the engine's boots went up or the
// uptime went back. A field unknown on either side is no change.
std::vector<std::string> ChangedFields(const TInventory::TRecord& before,
                                       const TInventory::TRecord& now);
