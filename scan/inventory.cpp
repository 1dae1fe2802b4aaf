/*
 * Keeps the inventory's entries keyed by each record's ip text. Update turns each agent of a round
 * into its JSON record without the momentary fields and fills what the round lacks from the
 * previous record. It then compares the two and counts the misses of agents not seen. Events are
 * produced as New or Changed in round order, then Gone, and are finally stable-sorted by address.
 * StateText and FromStateText write and read the same shape, so entries survive from one run to
 * the next.
 */
#include "scan/inventory.h"

#include <algorithm>
#include <charconv>

#include "discovery/host_address.h"
#include "scan/record_output.h"

namespace {

// FromStateText rejects any other value, and also a missing one, which reads as 0.
constexpr int kStateVersion = 1;
// The fields of a record that a round says nothing of: how it was learnt and how fast it answered.
constexpr const char* kMomentaryFields[] = {"found_by", "rtt_ms"};
// Uptime, engine boots and engine time change every round, so they are not compared. A restart is
// inferred from them by Rebooted instead.
constexpr const char* kComparedFields[] = {"description_hex", "mac",           "versions",
                                           "community",       "sys_contact",   "sys_location",
                                           "sys_name",        "sys_object_id", "engine_id"};

// The name a watch gives a compared field.
std::string ShownName(const std::string& field) {
    return field == "description_hex" ? "description" : field;
}

// Accepts a JSON integer, or a string holding the whole number: "123" gives 123, but "12x" gives
// nothing. A missing field or any other type also gives nothing.
std::optional<long long> NumberOf(const TInventory::TRecord& record, const char* field) {
    const auto found = record.find(field);
    if (found == record.end()) {
        return std::nullopt;
    }
    if (found->is_number_integer()) {
        return found->get<long long>();
    }
    if (!found->is_string()) {
        return std::nullopt;
    }
    const std::string& text = found->get_ref<const std::string&>();
    long long value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc() && end == text.data() + text.size() ? std::optional(value)
                                                                    : std::nullopt;
}

bool Rebooted(const TInventory::TRecord& before, const TInventory::TRecord& now) {
    const auto boots = std::pair(NumberOf(before, "engine_boots"), NumberOf(now, "engine_boots"));
    const auto uptime = std::pair(NumberOf(before, "sys_up_time"), NumberOf(now, "sys_up_time"));
    // Either sign needs both values known. For example, an uptime going from 5000 to 120 counts as
    // a reboot, and so does boots going from 4 to 5.
    return (boots.first && boots.second && *boots.second > *boots.first) ||
           (uptime.first && uptime.second && *uptime.second < *uptime.first);
}

TInventory::TRecord RecordOf(const TAgentRecord& agent) {
    // Parsed from JsonLine so that the inventory holds exactly what the JSON output prints.
    // Because the momentary fields are dropped, they are never carried forward by Refreshed.
    TInventory::TRecord record = TInventory::TRecord::parse(JsonLine(agent));
    for (const char* field : kMomentaryFields) {
        record.erase(field);
    }
    return record;
}

// `now`, with what it does not say taken from `before`.
TInventory::TRecord Refreshed(const TInventory::TRecord& before, TInventory::TRecord now) {
    // For example, a sys_contact missing from this round keeps its old value, so a lost answer is
    // not reported as a change.
    for (const auto& [field, value] : before.items()) {
        if (!now.contains(field)) {
            now[field] = value;
        }
    }
    return now;
}

// Address order, whatever the texts: IPv4 before IPv6.
bool AddressOrder(const TInventoryEvent& a, const TInventoryEvent& b) {
    const auto address = [](const TInventoryEvent& event) {
        const std::string ip = event.Record.at("ip").get<std::string>();
        // The zone after '%' is stripped before parsing, and an unparseable text becomes a default
        // address. The full text breaks ties.
        return std::pair(THostAddress::Parse(ip.substr(0, ip.find('%'))).value_or(THostAddress()),
                         ip);
    };
    return address(a) < address(b);
}

}  // namespace

std::vector<std::string> ChangedFields(const TInventory::TRecord& before,
                                       const TInventory::TRecord& now) {
    std::vector<std::string> changed;
    for (const char* field : kComparedFields) {
        // A field is compared only when both sides have it.
        if (before.contains(field) && now.contains(field) && before.at(field) != now.at(field)) {
            changed.push_back(ShownName(field));
        }
    }
    if (Rebooted(before, now)) {
        changed.emplace_back("reboot");
    }
    return changed;
}

std::vector<TInventoryEvent> TInventory::Update(const std::vector<TAgentRecord>& round,
                                                int goneAfter) {
    std::vector<TInventoryEvent> events;
    std::map<std::string, TEntry> seen;
    for (const TAgentRecord& agent : round) {
        TRecord record = RecordOf(agent);
        const auto known = FEntries.find(agent.Ip);
        if (known == FEntries.end()) {
            events.push_back({TInventoryEvent::TKind::New, record, {}});
        } else {
            // The refreshed record is the one stored and the one put in the event.
            record = Refreshed(known->second.Record, std::move(record));
            if (std::vector<std::string> changed = ChangedFields(known->second.Record, record);
                !changed.empty()) {
                events.push_back({TInventoryEvent::TKind::Changed, record, std::move(changed)});
            }
            // Erasing the known entry means that whatever is left in FEntries after this loop is
            // exactly the agents this round did not find.
            FEntries.erase(known);
        }
        seen[agent.Ip] = {std::move(record), 0};
    }
    for (auto& [ip, entry] : FEntries) {
        // For example, with goneAfter 3, misses 1 and 2 keep the entry, and the third reports it
        // Gone and drops it.
        if (++entry.Missed >= goneAfter) {
            events.push_back({TInventoryEvent::TKind::Gone, entry.Record, {}});
        } else {
            seen.emplace(ip, std::move(entry));
        }
    }
    FEntries = std::move(seen);
    // Stable, so events for the same address keep their round order.
    std::stable_sort(events.begin(), events.end(), AddressOrder);
    return events;
}

std::string TInventory::StateText() const {
    nlohmann::ordered_json state;
    state["version"] = kStateVersion;
    state["agents"] = nlohmann::ordered_json::array();
    // Entries are written in the map's order, by ip text.
    for (const auto& [ip, entry] : FEntries) {
        state["agents"].push_back({{"record", entry.Record}, {"missed", entry.Missed}});
    }
    return state.dump(1) + "\n";
}

TInventory TInventory::FromStateText(const std::string& text) {
    if (text.empty()) {
        throw EStateError(EStateError::TReason::Empty);
    }
    // Parsing without exceptions: a text that is not JSON comes back discarded.
    TRecord state = TRecord::parse(text, nullptr, false);
    if (state.is_discarded()) {
        throw EStateError(EStateError::TReason::NotJson);
    }
    if (!state.is_object() || state.value("version", 0) != kStateVersion ||
        !state.contains("agents") || !state.at("agents").is_array()) {
        throw EStateError(EStateError::TReason::NotAState);
    }
    TInventory inventory;
    for (const TRecord& agent : state.at("agents")) {
        // A single malformed entry rejects the whole state.
        if (!agent.is_object() || !agent.contains("record") || !agent.at("record").is_object() ||
            !agent.at("record").contains("ip") || !agent.at("record").at("ip").is_string() ||
            !agent.contains("missed") || !agent.at("missed").is_number_integer()) {
            throw EStateError(EStateError::TReason::NotAState);
        }
        // The key is the record's own ip, so a repeated ip keeps the later entry.
        inventory.FEntries[agent.at("record").at("ip").get<std::string>()] = {
            agent.at("record"), agent.at("missed").get<int>()};
    }
    return inventory;
}
