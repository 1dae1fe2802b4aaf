/*
 * Turns inventory events and records into output text: JSON event lines, an aligned event table,
 * and Prometheus service-discovery groups. All of them read record fields through Field, which
 * gives an empty string for a field that is absent or not a string, so a partial record still
 * prints.
 */
#include "scan/inventory_output.h"

#include <algorithm>
#include <ctime>

#include "discovery/host_address.h"
#include "scan/record_output.h"
#include "scan/terminal_text.h"

namespace {

// What an event of each kind (TInventoryEvent::TKind, in its order) is called in JSON and marked
// with in the table.
struct TKindTexts {
    const char* Name;
    const char* Mark;
};
// The order must match TKind's (New, Gone, Changed), because TextsOf indexes this array by the
// enum's value.
constexpr TKindTexts kKindTexts[] = {{"new", "+"}, {"gone", "-"}, {"changed", "~"}};

const TKindTexts& TextsOf(TInventoryEvent::TKind kind) {
    return kKindTexts[static_cast<std::size_t>(kind)];
}

std::string Field(const TInventory::TRecord& record, const char* name) {
    const auto found = record.find(name);
    return found != record.end() && found->is_string() ? found->get<std::string>() : std::string();
}

// The address text of a record, and its address for ordering.
THostAddress AddressOf(const std::string& ip) {
    // The zone after '%' is dropped before parsing, and an unparseable text becomes a default
    // address.
    return THostAddress::Parse(ip.substr(0, ip.find('%'))).value_or(THostAddress());
}

std::string SnmpVersion(const TInventory::TRecord& record) {
    const auto versions = record.find("versions");
    if (versions == record.end() || !versions->is_array()) {
        return {};
    }
    // Preference order is 2c, then 1, then 3.
    for (const char* version : {"2c", "1", "3"}) {
        if (std::find(versions->begin(), versions->end(), version) != versions->end()) {
            return version;
        }
    }
    return {};
}

}  // namespace

std::string UtcTime(std::chrono::system_clock::time_point moment) {
    const std::time_t seconds = std::chrono::system_clock::to_time_t(moment);
    std::tm utc{};
#ifdef _WIN32
    // The re-entrant forms of gmtime of each platform, which have different argument orders.
    gmtime_s(&utc, &seconds);
#else
    gmtime_r(&seconds, &utc);
#endif
    // Sized by the example text, including its terminating null.
    char text[sizeof "2026-12-13T15:04:05Z"];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &utc);
    return text;
}

std::string EventLine(const TInventoryEvent& event, const std::string& time) {
    nlohmann::ordered_json line;
    line["event"] = TextsOf(event.Kind).Name;
    line["time"] = time;
    // Merged after "event" and "time" so that those two come first in the line.
    line.update(event.Record);
    if (event.Kind == TInventoryEvent::TKind::Changed) {
        line["changed"] = event.Changed;
    }
    return JsonText(line);
}

std::string EventsTable(const std::vector<TInventoryEvent>& events) {
    std::vector<std::vector<std::string>> lines;
    for (const TInventoryEvent& event : events) {
        const TInventory::TRecord& record = event.Record;
        std::string description = TerminalText(Field(record, "description"));
        for (std::size_t i = 0; i < event.Changed.size(); ++i) {
            // For example, "Router" with Changed {"mac", "reboot"} becomes "Router  (mac reboot)".
            description += (i == 0 ? "  (" : " ") + event.Changed[i];
        }
        if (!event.Changed.empty()) {
            description += ")";
        }
        lines.push_back({std::string(TextsOf(event.Kind).Mark) + " " + Field(record, "ip"),
                         Field(record, "mac"), TerminalText(Field(record, "vendor")),
                         std::move(description)});
    }
    return AlignedText(lines);
}

std::string ServiceDiscoveryText(const std::vector<TInventory::TRecord>& records) {
    // Sorts pointers so that records are not copied. Stable, so equal addresses keep their input
    // order.
    std::vector<const TInventory::TRecord*> sorted;
    for (const TInventory::TRecord& record : records) {
        sorted.push_back(&record);
    }
    std::stable_sort(sorted.begin(), sorted.end(), [](const auto* a, const auto* b) {
        return AddressOf(Field(*a, "ip")) < AddressOf(Field(*b, "ip"));
    });
    nlohmann::ordered_json groups = nlohmann::ordered_json::array();
    for (const TInventory::TRecord* record : sorted) {
        const std::string ip = Field(*record, "ip");
        nlohmann::ordered_json group;
        // An IPv6 target is bracketed, so a host and port can follow it.
        group["targets"] = {AddressOf(ip).IsIpv4() ? ip : "[" + ip + "]"};
        nlohmann::ordered_json labels = nlohmann::ordered_json::object();
        for (const char* label : {"sys_name", "vendor", "enterprise"}) {
            if (const std::string value = Field(*record, label); !value.empty()) {
                labels[label] = value;
            }
        }
        if (const std::string version = SnmpVersion(*record); !version.empty()) {
            labels["snmp_version"] = version;
        }
        group["labels"] = labels;
        groups.push_back(group);
    }
    // Invalid UTF-8 is replaced instead of making dump throw.
    return groups.dump(2, ' ', false, nlohmann::ordered_json::error_handler_t::replace) + "\n";
}
