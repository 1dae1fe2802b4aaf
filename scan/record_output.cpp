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
#include "scan/scan_texts.h"
#include "snmp/hex_text.h"

namespace {

constexpr char kColumnGap[] = "  ";

std::string DescriptionUtf8(const TAgentRecord& agent) {
    return agent.Description ? Utf16ToUtf8(agent.Description->Text) : std::string();
}

void AddEngine(nlohmann::ordered_json& line, const TAgentRecord& agent) {
    if (!agent.EngineID) {
        return;
    }
    const TEngineID engine = DecodeEngineID(*agent.EngineID);
    line["engine_id"] = engine.Hex;
    if (!engine.FormatName.empty()) {
        line["engine_enterprise"] = engine.Enterprise;
        line["engine_format"] = engine.FormatName;
        line["engine_value"] = engine.Value;
    }
    line["engine_boots"] = agent.EngineBoots;
    line["engine_time"] = agent.EngineTime;
}

// Code points, which is what a terminal's columns count for the scripts a description holds.
std::size_t Width(const std::string& utf8) {
    return static_cast<std::size_t>(std::count_if(utf8.begin(), utf8.end(), [](char c) {
        return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    }));
}

std::string OneLine(std::string text) {
    std::replace_if(
        text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x20; }, ' ');
    return text;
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
    if (agent.RttMs) {
        line["rtt_ms"] = std::round(*agent.RttMs * 1000.0) / 1000.0;
    }
    return line.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

std::string TableText(const std::vector<TAgentRecord>& agents, bool french) {
    const TColumnCaptions& captions = french ? kFrenchColumnCaptions : kEnglishColumnCaptions;
    std::vector<std::array<std::string, 4>> lines;
    lines.push_back({captions[0], captions[1], ScanTexts(french).VendorCaption, captions[2]});
    for (const TAgentRecord& agent : agents) {
        lines.push_back(
            {agent.Ip, agent.Mac, OneLine(agent.Vendor), OneLine(DescriptionUtf8(agent))});
    }
    std::array<std::size_t, 3> widths{};
    for (const auto& line : lines) {
        for (std::size_t column = 0; column < widths.size(); ++column) {
            widths[column] = std::max(widths[column], Width(line[column]));
        }
    }
    std::string text;
    for (const auto& line : lines) {
        std::string row;
        for (std::size_t column = 0; column < widths.size(); ++column) {
            row +=
                line[column] + std::string(widths[column] - Width(line[column]), ' ') + kColumnGap;
        }
        row += line[3];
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
