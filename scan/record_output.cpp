#include "scan/record_output.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <nlohmann/json.hpp>

#include "discovery/code_page.h"
#include "discovery/column_captions.h"
#include "discovery/csv_bytes.h"
#include "discovery/engine_id.h"
#include "discovery/utf8.h"
#include "scan/interface_zone.h"
#include "scan/scan_texts.h"
#include "scan/terminal_text.h"
#include "snmp/hex_text.h"

namespace {

constexpr char kColumnGap[] = "  ";
// The format shown for an engine ID whose length, or whose value's length for its format, RFC
// 3411 does not allow: its value is then the raw octets.
constexpr char kMalformedEngineID[] = "malformed";

std::string DescriptionUtf8(const TAgentRecord& agent) {
    return agent.Description ? Utf16ToUtf8(agent.Description->Text) : std::string();
}

// A clock value outside 0..2^31-1 is null: the agent sent one, but not one that counts.
nlohmann::ordered_json EngineClock(const std::optional<std::int32_t>& value) {
    return value ? nlohmann::ordered_json(*value) : nlohmann::ordered_json();
}

void AddEngine(nlohmann::ordered_json& line, const TAgentRecord& agent) {
    if (!agent.EngineID) {
        return;
    }
    const TEngineID engine = DecodeEngineID(*agent.EngineID);
    line["engine_id"] = engine.Hex;
    if (!engine.FormatName.empty()) {
        line["engine_enterprise"] = engine.Enterprise;
    }
    line["engine_format"] = engine.Valid ? engine.FormatName : kMalformedEngineID;
    line["engine_value"] = engine.Value;
    line["engine_boots"] = EngineClock(agent.EngineBoots);
    line["engine_time"] = EngineClock(agent.EngineTime);
}

// How the agent was learnt, its other addresses and its LLDP neighbours, when known.
void AddCrawl(nlohmann::ordered_json& line, const TAgentRecord& agent) {
    if (!agent.FoundBy.empty()) {
        line["found_by"] = agent.FoundBy;
    }
    if (agent.Addresses.size() > 1) {
        nlohmann::ordered_json& addresses = line["addresses"] = nlohmann::ordered_json::array();
        for (const THostAddress& address : agent.Addresses) {
            addresses.push_back(ZonedText(address));
        }
    }
    if (agent.Neighbours.empty()) {
        return;
    }
    nlohmann::ordered_json& neighbours = line["neighbours"] = nlohmann::ordered_json::array();
    for (const TLldpNeighbour& neighbour : agent.Neighbours) {
        nlohmann::ordered_json entry;
        if (neighbour.Address) {
            entry["address"] = ZonedText(*neighbour.Address);
        }
        if (!neighbour.SystemName.empty()) {
            entry["system_name"] = neighbour.SystemName;
        }
        entry["local_port"] = neighbour.LocalPort;
        neighbours.push_back(std::move(entry));
    }
}

// Code points, which is what a terminal's columns count for the scripts a description holds.
std::size_t Width(const std::string& utf8) {
    return static_cast<std::size_t>(std::count_if(utf8.begin(), utf8.end(), [](char c) {
        return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    }));
}

// nlohmann/json escapes only the controls below U+0020: DEL and the C1 controls are escaped here
// too, so that a line stays the same JSON and is safe to print. The dump is valid UTF-8, where
// U+0080 to U+009F are the octet 0xC2 and a second octet of 0x80 to 0x9F.
std::string WithoutRawControls(const std::string& json) {
    constexpr unsigned char kDelete = 0x7F;
    constexpr unsigned char kC1Lead = 0xC2;
    constexpr unsigned char kLastC1Second = 0x9F;
    std::string escaped;
    escaped.reserve(json.size());
    for (std::size_t i = 0; i < json.size(); ++i) {
        const auto octet = static_cast<unsigned char>(json[i]);
        const bool c1 = octet == kC1Lead && i + 1 < json.size() &&
                        static_cast<unsigned char>(json[i + 1]) <= kLastC1Second;
        if (octet != kDelete && !c1) {
            escaped += json[i];
            continue;
        }
        const char code = c1 ? json[++i] : json[i];
        escaped += "\\u00" + LowerHex(std::string_view(&code, 1));
    }
    return escaped;
}

std::string CodePageOctets(const char* utf8) {
    return TextToCodePage(Utf8ToUtf16(utf8));
}

}  // namespace

std::string JsonLine(const TAgentRecord& agent) {
    nlohmann::ordered_json line;
    line["ip"] = agent.Ip;
    if (!agent.Mac.empty()) {
        line["mac"] = agent.Mac;
    }
    if (!agent.Vendor.empty()) {
        line["vendor"] = agent.Vendor;
    }
    if (!agent.Enterprise.empty()) {
        line["enterprise"] = agent.Enterprise;
    }
    if (agent.Description) {
        line["description"] = DescriptionUtf8(agent);
        line["description_hex"] = LowerHex(agent.Description->Octets);
    }
    line["versions"] = agent.Versions;
    if (!agent.Community.empty()) {
        line["community"] = agent.Community;
    }
    for (const auto& [field, value] : agent.Details) {
        line[field] = value;
    }
    AddEngine(line, agent);
    AddCrawl(line, agent);
    if (agent.RttMs) {
        line["rtt_ms"] = std::round(*agent.RttMs * 1000.0) / 1000.0;
    }
    return JsonText(line);
}

std::string JsonText(const nlohmann::ordered_json& object) {
    return WithoutRawControls(
        object.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace));
}

std::string TableText(const std::vector<TAgentRecord>& agents, bool french) {
    const TColumnCaptions& captions = french ? kFrenchColumnCaptions : kEnglishColumnCaptions;
    const bool enterprises = std::any_of(
        agents.begin(), agents.end(), [](const auto& agent) { return !agent.Enterprise.empty(); });
    // The makers' column only when it names one.
    const auto line = [enterprises](std::string ip, std::string mac, std::string vendor,
                                    std::string enterprise, std::string description) {
        std::vector<std::string> columns{std::move(ip), std::move(mac), std::move(vendor)};
        if (enterprises) {
            columns.push_back(std::move(enterprise));
        }
        columns.push_back(std::move(description));
        return columns;
    };
    std::vector<std::vector<std::string>> lines;
    lines.push_back(line(captions[0], captions[1], ScanTexts(french).VendorCaption,
                         ScanTexts(french).EnterpriseCaption, captions[2]));
    for (const TAgentRecord& agent : agents) {
        lines.push_back(line(agent.Ip, agent.Mac, TerminalText(agent.Vendor),
                             TerminalText(agent.Enterprise), TerminalText(DescriptionUtf8(agent))));
    }
    return AlignedText(lines);
}

std::string AlignedText(const std::vector<std::vector<std::string>>& lines) {
    if (lines.empty()) {
        return {};
    }
    // Every column but the last is padded to its widest text.
    std::vector<std::size_t> widths(lines.front().size() - 1);
    for (const auto& columns : lines) {
        for (std::size_t column = 0; column < widths.size(); ++column) {
            widths[column] = std::max(widths[column], Width(columns[column]));
        }
    }
    std::string text;
    for (const auto& columns : lines) {
        std::string row;
        for (std::size_t column = 0; column < widths.size(); ++column) {
            row += columns[column] + std::string(widths[column] - Width(columns[column]), ' ') +
                   kColumnGap;
        }
        row += columns.back();
        row.erase(row.find_last_not_of(' ') + 1);
        text += row + '\n';
    }
    return text;
}

std::string CsvText(const std::vector<TAgentRecord>& agents, bool french) {
    const TColumnCaptions& captions = french ? kFrenchColumnCaptions : kEnglishColumnCaptions;
    const TCsvOctetLine header = {CodePageOctets(captions[0]), CodePageOctets(captions[1]),
                                  CodePageOctets(captions[2])};
    std::vector<TCsvOctetLine> rows;
    for (const TAgentRecord& agent : agents) {
        // The window exports the text it shows, encoded again: in a code page where octets and
        // characters do not pair off (UTF-8, double-byte), that is not the octets received.
        rows.push_back({agent.Ip, agent.Mac,
                        agent.Description ? TextToCodePage(agent.Description->Text) : ""});
    }
    return CodePageByteOrderMark() + BuildCsvBytes(header, rows);
}

std::vector<TAgentRecord> SortedByAddress(std::vector<TAgentRecord> agents) {
    std::stable_sort(
        agents.begin(), agents.end(),
        [](const TAgentRecord& a, const TAgentRecord& b) { return a.Address < b.Address; });
    return agents;
}
