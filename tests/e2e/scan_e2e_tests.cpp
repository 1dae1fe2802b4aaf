// The real ferlune-scan in the manager's namespace of a private network of real SNMP agents
// (netlab.sh): whom each kind of target and option finds and what it says of them, the export's
// bytes, the details against what snmpget reads, bad command lines that send nothing, and a
// garbage barrage during a sweep. Expectations come from the lab's own table, lab.tsv.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "tests/e2e/marker_check.h"
#include "tests/e2e/scan_command.h"
#include "tests/e2e/test_network.h"
#include "tests/e2e/wire_capture.h"

using namespace std::chrono_literals;
using nlohmann::json;

namespace {

const char* const kScanner = FERLUNE_SCAN;
const char* const kFaultSender = FERLUNE_FAULT_SENDER;
const char* const kSnmpget = "/usr/bin/snmpget";
// Debian's ieee-data, longest prefixes first: MA-S, MA-M, MA-L.
const std::array<const char*, 3> kIeeeListings{"/usr/share/ieee-data/oui36.csv",
                                               "/usr/share/ieee-data/mam.csv",
                                               "/usr/share/ieee-data/oui.csv"};
const std::vector<std::string> kEnglish{"LANG=en_US.UTF-8"};
constexpr auto kCaptureTimeout = 5s;
constexpr int kUsageErrorExit = 2;

// The program's one test network, built and removed by main.
TestNetwork* lab = nullptr;

// The command as a user runs it in the manager's namespace.
ScanRun scan(const std::vector<std::string>& args,
             const std::vector<std::string>& environment = kEnglish) {
    std::vector<std::string> command{kScanner};
    command.insert(command.end(), args.begin(), args.end());
    return runScanner(*lab, command, environment);
}

std::string hex(const std::string& octets, const char* digits = "0123456789abcdef",
                const std::string& separator = "") {
    std::string text;
    for (const char c : octets) {
        const auto octet = static_cast<unsigned char>(c);
        text += (text.empty() ? "" : separator) + digits[octet >> 4] + digits[octet & 0x0F];
    }
    return text;
}

// The lab's texts hold no octet in 0x80-0x9F, where Windows-1252 and Latin-1 part: each octet is
// the code point of the same number.
std::string latin1ToUtf8(const std::string& octets) {
    std::string utf8;
    for (const char c : octets) {
        const auto octet = static_cast<unsigned char>(c);
        EXPECT_FALSE(octet >= 0x80 && octet <= 0x9F) << "lab text outside Latin-1's common part";
        if (octet < 0x80) {
            utf8 += c;
        } else {
            utf8 += static_cast<char>(0xC0 | octet >> 6);
            utf8 += static_cast<char>(0x80 | (octet & 0x3F));
        }
    }
    return utf8;
}

// A description's octets as the window shows them: U+001F as ".".
std::string shownOctets(std::string octets) {
    std::replace(octets.begin(), octets.end(), '\x1F', '.');
    return octets;
}

// "02:00:00:00:00:01" as the window shows it: "02-00-00-00-00-01".
std::string shownMac(std::string mac) {
    std::transform(mac.begin(), mac.end(), mac.begin(),
                   [](char c) { return c == ':' ? '-' : static_cast<char>(std::toupper(c)); });
    return mac;
}

std::vector<LabHost> sortedByAddress(std::vector<LabHost> hosts) {
    std::sort(hosts.begin(), hosts.end(), [](const LabHost& a, const LabHost& b) {
        return addressValue(a.address) < addressValue(b.address);
    });
    return hosts;
}

// The lab host that owns `ip`; null when none does.
const LabHost* hostAt(const std::string& ip) {
    const auto found = std::find_if(lab->hosts().begin(), lab->hosts().end(),
                                    [&](const LabHost& h) { return h.address == ip; });
    return found == lab->hosts().end() ? nullptr : &*found;
}

std::string nameAt(const std::string& ip) {
    const LabHost* owner = hostAt(ip);
    return owner != nullptr ? owner->name : ip;
}

// A field of an IEEE listing line from `at`: quoted with quotes doubled, or bare up to the next
// comma; the spaces around it dropped.
std::string listingField(const std::string& line, std::size_t at) {
    std::string field;
    if (at < line.size() && line[at] == '"') {
        for (++at; at < line.size(); ++at) {
            if (line[at] == '"' && line[at + 1] != '"') {
                break;  // the closing quote
            }
            field += line[at];
            if (line[at] == '"') {
                ++at;  // a doubled quote stands for one
            }
        }
    } else {
        field = line.substr(at, line.find(',', at) - at);
    }
    field.erase(0, field.find_first_not_of(" \t"));
    field.erase(field.find_last_not_of(" \t") + 1);
    return field;
}

// The listings go from the longest prefixes to the shortest: the first that holds one wins.
std::string readVendor(const std::string& digits) {
    for (const char* listing : kIeeeListings) {
        std::ifstream in(listing);
        // Registry,Assignment,Organization Name,Organization Address
        for (std::string line; std::getline(in, line);) {
            const std::size_t first = line.find(',');
            const std::size_t second = line.find(',', first + 1);
            const std::string assignment =
                second == std::string::npos ? "" : line.substr(first + 1, second - first - 1);
            if (!assignment.empty() && digits.starts_with(assignment)) {
                return listingField(line, second + 1);
            }
        }
    }
    return {};
}

// The organisation of the longest registered prefix of a MAC in the IEEE listings; empty when
// none holds it, or when ieee-data is not installed.
std::string registeredVendor(const std::string& kernelMac) {
    static std::map<std::string, std::string> known;
    std::string digits = shownMac(kernelMac);
    std::erase(digits, '-');
    const auto [found, added] = known.try_emplace(digits);
    if (added) {
        found->second = readVendor(digits);
    }
    return found->second;
}

std::uint32_t enterpriseOf(const std::string& engineId) {
    std::uint32_t number = 0;
    for (std::size_t i = 0; i < 4; ++i) {
        number = number << 8 | static_cast<unsigned char>(engineId[i]);
    }
    return number & 0x7FFFFFFF;
}

// The format and the value text of an engine ID the lab set (RFC 3411): the octet after the
// enterprise number names the format of the octets that follow.
std::pair<std::string, std::string> decodedEngine(const std::string& engineId) {
    const std::string value = engineId.substr(5);
    char text[INET6_ADDRSTRLEN] = {};
    switch (engineId[4]) {
        case 1:
            return {"ipv4", inet_ntop(AF_INET, value.data(), text, sizeof text)};
        case 2:
            return {"ipv6", inet_ntop(AF_INET6, value.data(), text, sizeof text)};
        case 3:
            return {"mac", hex(value, "0123456789ABCDEF", ":")};
        case 4:
            return {"text", value};
        case 5:
            return {"octets", hex(value)};
        default:
            ADD_FAILURE() << "lab.tsv holds an engine ID this test cannot decode: "
                          << hex(engineId);
            return {};
    }
}

// What a run asked for: its version, its communities and whether it sent the engine probe.
struct Probes {
    std::string version = "1";
    std::set<std::string> communities;
    bool v3 = false;
};

Probes probesOf(const std::vector<std::string>& args) {
    Probes probes;
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "-c" && i + 1 < args.size()) {
            probes.communities.insert(args[++i]);
        } else if (args[i] == "-v" && i + 1 < args.size()) {
            probes.version = args[++i];
        } else if (args[i] == "--v3") {
            probes.v3 = true;
        }
    }
    if (probes.communities.empty()) {
        probes.communities.insert("merlak");
    }
    return probes;
}

void expectEngineOf(const LabHost& agent, const json& record) {
    const std::string id = record.value("engine_id", "");
    EXPECT_GE(id.size(), 10U) << "an engine ID has 5 to 32 octets";
    EXPECT_LE(id.size(), 64U);
    EXPECT_GE(record.value("engine_boots", 0), 1);
    EXPECT_GE(record.value("engine_time", -1), 0);
    if (agent.engineId.empty()) {
        return;  // the agent made its own up at start
    }
    EXPECT_EQ(id, hex(agent.engineId));
    EXPECT_EQ(record.value("engine_enterprise", 0U), enterpriseOf(agent.engineId));
    const auto [format, value] = decodedEngine(agent.engineId);
    EXPECT_EQ(record.value("engine_format", ""), format);
    EXPECT_EQ(record.value("engine_value", ""), value);
}

// What a record must say of the agent it names, after a run that sent `probes`.
void expectRecordOf(const LabHost& agent, const json& record, const Probes& probes) {
    SCOPED_TRACE("agent " + agent.name);
    const bool described = probes.communities.count(agent.community) != 0;
    std::set<std::string> versions;
    if (described) {
        versions.insert(probes.version);
    }
    if (probes.v3) {
        versions.insert("3");
    }
    EXPECT_EQ(record.value("versions", std::set<std::string>{}), versions);
    if (agent.reach == LabHost::Reach::Routed) {
        // Behind the router: no MAC, not even the router's.
        EXPECT_FALSE(record.contains("mac")) << record.dump();
        EXPECT_FALSE(record.contains("vendor")) << record.dump();
    } else {
        EXPECT_EQ(record.value("mac", ""), shownMac(agent.mac));
        EXPECT_EQ(record.value("vendor", ""), registeredVendor(agent.mac));
    }
    if (described) {
        EXPECT_EQ(record.value("description", ""), latin1ToUtf8(shownOctets(agent.description)));
        EXPECT_EQ(record.value("description_hex", ""), hex(agent.description));
        EXPECT_EQ(record.value("community", ""), agent.community);
    } else {
        for (const char* field : {"description", "description_hex", "community"}) {
            EXPECT_FALSE(record.contains(field)) << field;
        }
    }
    if (probes.v3) {
        expectEngineOf(agent, record);
    } else {
        EXPECT_FALSE(record.contains("engine_id"));
    }
    EXPECT_GE(record.value("rtt_ms", -1.0), 0.0);
}

bool onManagerLan(const LabHost& agent) {
    return addressValue(agent.address) >> 8 == addressValue(lab->host("mgr").address) >> 8;
}

struct Listing {
    const char* name;
    std::vector<std::string> args;
    bool (*listed)(const LabHost& agent);
};

const Listing kListings[] = {
    {"DefaultCommunity", {}, [](const LabHost& a) { return a.reach == LabHost::Reach::Lan; }},
    {"Version2c", {"-v", "2c"}, [](const LabHost& a) { return a.reach == LabHost::Reach::Lan; }},
    {"AnotherCommunityToo",
     {"-c", "merlak", "-c", "autre"},
     [](const LabHost& a) { return a.reach == LabHost::Reach::Lan || a.community == "autre"; }},
    // Every SNMPv3 agent answers engine discovery, whatever its communities and users.
    {"EngineDiscovery", {"--v3"}, onManagerLan},
    {"EveryLocalLink",
     {"--local"},
     [](const LabHost& a) {
         return a.reach == LabHost::Reach::Lan || a.reach == LabHost::Reach::SecondLan;
     }},
    {"RoutedSweep",
     {"198.18.1.0/24"},
     [](const LabHost& a) { return a.reach == LabHost::Reach::Routed; }},
    {"AllAtOnce",
     {"--v3", "--local", "-c", "merlak", "-c", "autre", "198.18.1.0/24"},
     [](const LabHost&) { return true; }},
};

void PrintTo(const Listing& listing, std::ostream* out) {
    *out << listing.name << " (" << joined(listing.args) << ")";
}

class ScanListing : public testing::TestWithParam<Listing> {};

TEST_P(ScanListing, listsExactlyTheAgentsThatAnswer) {
    std::vector<std::string> args = GetParam().args;
    args.insert(args.end(), {"--format", "json"});
    const ScanRun run = scan(args);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err, "");

    const std::map<std::string, json> records = recordsByAddress(run.out);
    std::set<std::string> listed, expected;
    for (const auto& [ip, record] : records) {
        listed.insert(nameAt(ip));
    }
    for (const LabHost& h : lab->hosts()) {
        if (h.role == LabHost::Role::Agent && GetParam().listed(h)) {
            expected.insert(h.name);
        }
    }
    EXPECT_EQ(listed, expected);

    const Probes probes = probesOf(GetParam().args);
    for (const LabHost& h : lab->hosts()) {
        const auto found = records.find(h.address);
        if (h.role == LabHost::Role::Agent && found != records.end()) {
            expectRecordOf(h, found->second, probes);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Lab, ScanListing, testing::ValuesIn(kListings), caseName<Listing>);

TEST(ScanDefault, withoutArguments_tablesTheLanAgentsInAddressOrder) {
    const ScanRun run = scan({});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err, "");
    std::istringstream lines(run.out);
    std::string header;
    std::getline(lines, header);
    EXPECT_TRUE(header.starts_with("IP address")) << header;
    std::vector<std::string> listed, expected;
    for (std::string line; std::getline(lines, line);) {
        std::istringstream columns(line);
        std::string ip, mac;
        columns >> ip >> mac;
        listed.push_back(ip + " " + mac);
    }
    for (const LabHost& agent : sortedByAddress(lab->agents(LabHost::Reach::Lan))) {
        expected.push_back(agent.address + " " + shownMac(agent.mac));
    }
    EXPECT_EQ(listed, expected);
}

// The description field as the window's export writes it: in double quotes, quotes doubled, when
// it holds a separator, a quote or a line break; bare otherwise.
std::string exportField(const std::string& text) {
    if (text.find_first_of(";\"\r\n") == std::string::npos) {
        return text;
    }
    std::string quoted = "\"";
    for (const char c : text) {
        quoted += c == '"' ? "\"\"" : std::string(1, c);
    }
    return quoted + '"';
}

std::string exportLine(const std::string& ip, const std::string& mac,
                       const std::string& description) {
    return "\"" + ip + "\";\"" + mac + "\";" + exportField(description) + "\r\n";
}

struct CsvLanguage {
    const char* name;
    std::vector<std::string> environment;
    std::array<const char*, 3> captions;
};

const std::array<const char*, 3> kEnglishCaptions{"IP address", "MAC address (IP ARP)",
                                                  "Description"};
const std::array<const char*, 3> kFrenchCaptions{"Adresse IP", "Adresse MAC (IP ARP)",
                                                 "Description"};
const CsvLanguage kCsvLanguages[] = {
    {"English", {"LANG=en_US.UTF-8"}, kEnglishCaptions},
    {"FrenchByLang", {"LANG=fr_FR.UTF-8"}, kFrenchCaptions},
    {"FrenchByLcAll", {"LANG=en_US.UTF-8", "LC_ALL=fr_FR.UTF-8"}, kFrenchCaptions},
};

void PrintTo(const CsvLanguage& language, std::ostream* out) {
    *out << joined(language.environment);
}

class ScanCsv : public testing::TestWithParam<CsvLanguage> {};

// The same bytes as the window's export of the same rows, built here from lab.tsv: the header,
// then the agents by address, MACs as the window shows them, descriptions in Windows-1252 (the
// lab's are Latin-1's common part) with U+001F as ".".
TEST_P(ScanCsv, isTheWindowsExportByteForByte) {
    const auto& captions = GetParam().captions;
    std::string expected = exportLine(captions[0], captions[1], captions[2]);
    for (const LabHost& agent : sortedByAddress(lab->agents(LabHost::Reach::Lan))) {
        expected += exportLine(agent.address, shownMac(agent.mac), shownOctets(agent.description));
    }
    const ScanRun run = scan({"--format", "csv"}, GetParam().environment);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.out, expected);
}

INSTANTIATE_TEST_SUITE_P(Lab, ScanCsv, testing::ValuesIn(kCsvLanguages), caseName<CsvLanguage>);

// A folder that goes with its object.
class TemporaryFolder {
  public:
    TemporaryFolder() {
        char path[] = "/tmp/ferlune-scan-e2e-XXXXXX";
        if (mkdtemp(path) == nullptr) {
            throw std::runtime_error("cannot make a temporary folder");
        }
        path_ = path;
    }
    ~TemporaryFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    TemporaryFolder(const TemporaryFolder&) = delete;
    TemporaryFolder& operator=(const TemporaryFolder&) = delete;

    const std::string& path() const { return path_; }

  private:
    std::string path_;
};

// What Debian's snmpget reads of one object of `agent` from the manager's namespace: an OID
// without its leading dot, time ticks as a number, an octet string from its octets in
// hexadecimal, so that none of snmpget's own quoting has to be undone. `state` keeps its
// configuration and files away from the host's.
std::string snmpget(const LabHost& agent, const char* oid, const TemporaryFolder& state) {
    std::string out, err;
    const int status = TestNetwork::run(
        {"ip", "netns", "exec", lab->netns("mgr"), "env", "MIBS=", "SNMPCONFPATH=" + state.path(),
         "SNMP_PERSISTENT_DIR=" + state.path(), kSnmpget, "-v1", "-c", agent.community, "-Oqvtnx",
         agent.address, oid},
        &out, &err);
    EXPECT_EQ(status, 0) << oid << ": " << err;
    out.erase(out.find_last_not_of('\n') + 1);
    if (out.starts_with('"')) {
        std::string octets;
        std::istringstream digits(out.substr(1));
        for (unsigned octet = 0; digits >> std::hex >> octet;) {
            octets += static_cast<char>(octet);
        }
        return latin1ToUtf8(octets);
    }
    return out.starts_with('.') ? out.substr(1) : out;
}

// sysObjectID, sysContact, sysName and sysLocation by their JSON field; sysUpTime apart, as it
// goes on between the two reads.
const std::map<std::string, const char*> kStillDetails{
    {"sys_object_id", "1.3.6.1.2.1.1.2.0"},
    {"sys_contact", "1.3.6.1.2.1.1.4.0"},
    {"sys_name", "1.3.6.1.2.1.1.5.0"},
    {"sys_location", "1.3.6.1.2.1.1.6.0"},
};
const char* const kSysUpTime = "1.3.6.1.2.1.1.3.0";

TEST(ScanDetails, matchWhatSnmpgetReadsOfTheSameAgents) {
    if (access(kSnmpget, X_OK) != 0) {
        GTEST_SKIP() << kSnmpget << " is missing (Debian package snmp)";
    }
    const TemporaryFolder state;
    const auto start = std::chrono::steady_clock::now();
    // The agents on the manager's link by broadcast, those behind the router by unicast.
    const ScanRun run = scan({"--details", "--format", "json", "255.255.255.255", "198.18.1.0/24"});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err, "");
    const std::map<std::string, json> records = recordsByAddress(run.out);

    std::vector<LabHost> agents = lab->agents(LabHost::Reach::Lan);
    for (const LabHost& routed : lab->agents(LabHost::Reach::Routed)) {
        agents.push_back(routed);
    }
    for (const LabHost& agent : agents) {
        SCOPED_TRACE("agent " + agent.name);
        const auto found = records.find(agent.address);
        if (found == records.end()) {
            ADD_FAILURE() << "not listed";
            continue;
        }
        const json& record = found->second;
        expectRecordOf(agent, record, probesOf({}));
        // netlab.sh names each agent's system after the agent; net-snmp's agent names its maker
        // by its enterprise number in sysObjectID, 8072.
        EXPECT_EQ(record.value("sys_name", ""), agent.name);
        EXPECT_EQ(record.value("enterprise", ""), "net-snmp");
        for (const auto& [field, oid] : kStillDetails) {
            EXPECT_EQ(record.value(field, ""), snmpget(agent, oid, state)) << field;
        }
        // Read later, by at most the hundredths of a second that went by since the scan began.
        const long later = std::stol(snmpget(agent, kSysUpTime, state));
        const auto elapsed = std::chrono::ceil<std::chrono::duration<long, std::centi>>(
            std::chrono::steady_clock::now() - start);
        const long scanned = std::stol(record.value("sys_up_time", "-1"));
        EXPECT_GE(later, scanned);
        EXPECT_LE(later - scanned, elapsed.count() + 1);
    }
}

const std::vector<std::string> kBadCommandLines[] = {
    {"--unknown"},
    {"198.18.0.300"},
    {"198.18.0/24"},
    {"198.18.0.0/33"},
    {"10.0.0.0/15"},
    {"--rate", "0"},
    {"--rate", "100001"},
    {"--wait", "-1"},
    {"--wait", "60001"},
    {"--retries", "11"},
    // Nothing resolves in the lab.
    {"nowhere.invalid"},
    {"--format", "xml"},
    {"-v", "3"},
    // Good targets and options before a bad one: nothing goes until all of them are known good.
    {"--v3", "--local", "198.18.0.11", "198.18.0.300"},
    // No agent answers from these: nothing is sent to them.
    {"0.0.0.0"},
    {"224.0.0.251"},
    {"198.18.0.11", "239.1.0.0/24"},
    // A target that carries terminal controls: the message shows them as spaces.
    {"\x1B]0;title\x07\xC2\x9D"},
};

TEST(ScanBadInput, exitsTwoWithOneLine_andSendsNothing) {
    if (!WireCapture::available()) {
        GTEST_SKIP() << "tcpdump is not installed (Debian package tcpdump)";
    }
    // The first UDP frame on the manager's link must be the marker sent after the bad runs.
    WireCapture capture(lab->netns("mgr"), "udp", 1);
    for (const std::vector<std::string>& args : kBadCommandLines) {
        SCOPED_TRACE(joined(args));
        const ScanRun run = scan(args);
        expectRefused(run);
        EXPECT_EQ(run.err.find_first_of("\x1B\x07\x9D"), std::string::npos) << run.err;
    }
    const LabHost& marker = lab->host("a1");
    scan({"--retries", "0", "--wait", "0", marker.address});
    expectMarkerFirst(capture, marker.address);
}

// Far longer than the sweep, which ends the barrage as soon as it is done.
constexpr const char* kBarrageSeconds = "20";
constexpr int kHostileDatagrams = 30000;
constexpr int kUnaskedReplies = 5000;
constexpr int kScannerPort = 40161;

struct Storm {
    const char* sender;
    const char* kind;
    int count;
};

TEST(ScanBarrage, garbageDuringASweep_losesNoAgent) {
    if (!WireCapture::available()) {
        GTEST_SKIP() << "tcpdump is not installed (Debian package tcpdump)";
    }
    const PinnedEphemeralPort pinned(*lab, kScannerPort);
    // Malformed, oversize and bindingless datagrams from the noise host, which the sweep asks
    // too; well-formed replies from a routed agent, which nobody asks.
    const Storm storms[] = {{"nz", "hostile", kHostileDatagrams},
                            {"r1", "replies", kUnaskedReplies}};
    std::vector<std::unique_ptr<BackgroundProgram>> barrage;
    for (const Storm& storm : storms) {
        const LabHost& sender = lab->host(storm.sender);
        WireCapture arrival(lab->netns("mgr"), "udp and src host " + sender.address, 1);
        barrage.push_back(std::make_unique<BackgroundProgram>(std::vector<std::string>{
            "ip", "netns", "exec", sender.netns, kFaultSender, lab->host("mgr").address,
            std::to_string(kScannerPort), "--kind", storm.kind, "--count",
            std::to_string(storm.count), "--seconds", kBarrageSeconds}));
        ASSERT_EQ(arrival.frames(kCaptureTimeout).size(), 1U)
            << sender.name << "'s barrage is not on";
    }

    const ScanRun run = scan({"198.18.0.0/24", "--format", "json"});
    for (const auto& sender : barrage) {
        EXPECT_FALSE(sender->finished()) << "the barrage ended before the sweep did";
    }
    barrage.clear();

    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err, "");
    const std::map<std::string, json> records = recordsByAddress(run.out);
    for (const LabHost& agent : lab->agents(LabHost::Reach::Lan)) {
        const auto found = records.find(agent.address);
        if (found == records.end()) {
            ADD_FAILURE() << agent.name << " is not listed";
        } else {
            expectRecordOf(agent, found->second, probesOf({}));
        }
    }
    // Whatever the noise host's datagrams decode to, it was asked; the routed agent was not.
    for (const auto& [ip, record] : records) {
        const LabHost* owner = hostAt(ip);
        EXPECT_TRUE(owner != nullptr &&
                    (owner->reach == LabHost::Reach::Lan || owner->role == LabHost::Role::Noise))
            << nameAt(ip) << " is listed: " << record.dump();
    }
}

// A community given twice is asked once, at its first place.
TEST(ScanDryRun, repeatedCommunities_areAskedOnceInFirstOrder) {
    const ScanRun run = scan({"--dry-run", "-c", "public", "-c", "merlak", "-c", "public", "-c",
                              "merlak", lab->host("r1").address});
    EXPECT_EQ(run.status, 0);
    std::vector<std::string> kinds;
    std::istringstream lines(run.out);
    for (std::string destination, kind, version, community, octets;
         lines >> destination >> kind >> version >> community >> octets;) {
        kinds.push_back(kind + " " + version + " " + community);
    }
    EXPECT_EQ(kinds, (std::vector<std::string>{"sysDescr v1 public", "sysDescr v1 merlak"}))
        << run.out;
}

// A request no datagram can hold, whatever the target: one line in the user's language that
// says so, for a whole sweep.
TEST(ScanNetworkError, aCommunityLongerThanADatagram_isOneLineInTheUsersLanguage) {
    const ScanRun run =
        scan({"-c", std::string(70000, 'x'), "--retries", "0", "--wait", "0", "198.18.1.0/28"},
             {"LANG=C"});
    EXPECT_EQ(run.status, kUsageErrorExit);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err,
              "ferlune-scan: request too long for a UDP datagram, to 198.18.1.1 and the later "
              "targets\n");
}

// The command line of the scanner in the manager's namespace as a shell sees it, English.
std::string shellCommand(const std::vector<std::string>& args) {
    std::string command = "ip netns exec " + lab->netns("mgr") +
                          " env -u LC_ALL -u LC_MESSAGES LANG=en_US.UTF-8 " + kScanner;
    for (const std::string& arg : args) {
        command += " " + arg;
    }
    return command;
}

struct Interruption {
    const char* name;
    const char* format;
    int signal;
    int status;
};

const Interruption kInterruptions[] = {
    {"TableAfterCtrlC", "table", SIGINT, 130},         {"CsvAfterCtrlC", "csv", SIGINT, 130},
    {"JsonAfterCtrlC", "json", SIGINT, 130},           {"DotAfterCtrlC", "dot", SIGINT, 130},
    {"ServiceDiscoveryAfterCtrlC", "sd", SIGINT, 130}, {"TableAfterSigterm", "table", SIGTERM, 143},
};

void PrintTo(const Interruption& interruption, std::ostream* out) {
    *out << interruption.name;
}

class ScanInterrupted : public testing::TestWithParam<Interruption> {};

// A sweep that would listen for a minute, stopped once its agents answered: what it found comes
// out in the chosen format, and the status tells the signal.
TEST_P(ScanInterrupted, printsWhatWasFound) {
    const TemporaryFolder folder;
    const std::string output = folder.path() + "/out";
    BackgroundProgram scanner(
        {"sh", "-c",
         "exec " +
             shellCommand({"--wait", "60000", "--format", GetParam().format, "198.18.1.0/24"}) +
             " >" + output},
        folder.path() + "/err", GetParam().signal);
    // Far longer than the sweep's requests and their answers take.
    std::this_thread::sleep_for(3s);
    EXPECT_FALSE(scanner.finished()) << "the sweep ended before the signal";
    scanner.stop();
    EXPECT_EQ(scanner.wait(), GetParam().status);

    std::ifstream in(output, std::ios::binary);
    const std::string out{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    for (const LabHost& agent : lab->agents(LabHost::Reach::Routed)) {
        EXPECT_NE(out.find(agent.address), std::string::npos) << agent.name << " in:\n" << out;
    }
    std::ifstream errors(folder.path() + "/err");
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(errors), {}), "");
}

INSTANTIATE_TEST_SUITE_P(Lab, ScanInterrupted, testing::ValuesIn(kInterruptions),
                         caseName<Interruption>);

// A reader that is gone before the first record (SIGPIPE ignored, as some parents leave it): the
// run ends at its first write instead of listening on for a minute.
TEST(ScanBrokenPipe, endsAtTheFirstRecordThatCannotBeWritten) {
    std::string out, err;
    TestNetwork::run({"sh", "-c",
                      "trap '' PIPE; { sleep 0.5; timeout 20 " +
                          shellCommand({"--wait", "60000", "--format", "json", "198.18.1.0/24"}) +
                          "; echo \"status $?\" >&2; } | true"},
                     &out, &err);
    EXPECT_EQ(err, "ferlune-scan: cannot write to standard output\nstatus 2\n");
}

// What a terminal shows of `written`, line by line: a carriage return goes back to the start of
// the line, ESC [ K erases from there to its end, any other character overwrites.
std::vector<std::string> terminalLines(const std::string& written) {
    constexpr std::string_view kEraseToEnd = "\033[K";
    std::vector<std::string> lines{""};
    std::size_t column = 0;
    for (std::size_t i = 0; i < written.size(); ++i) {
        std::string& line = lines.back();
        if (written.compare(i, kEraseToEnd.size(), kEraseToEnd) == 0) {
            line.erase(column);
            i += kEraseToEnd.size() - 1;
        } else if (written[i] == '\r') {
            column = 0;
        } else if (written[i] == '\n') {
            lines.emplace_back();
            column = 0;
        } else if (column < line.size()) {
            line[column++] = written[i];
        } else {
            line += written[i];
            ++column;
        }
    }
    return lines;
}

// On a terminal, where the progress line and the records share the screen, the progress line is
// cleared before each record and whenever the command ends, also when Ctrl-C ends it: none of it
// stays on the screen.
TEST(ScanOnATerminal, theProgressLineNeverStaysOnTheScreen) {
    const std::string sweep = "--wait 1500 198.18.1.0/24";
    for (const std::string& command :
         {shellCommand({"--format", "json", sweep}),
          "timeout -s INT 2 " + shellCommand({"--format", "table", "--wait", "60000", sweep})}) {
        SCOPED_TRACE(command);
        std::string screen;
        TestNetwork::run({"sh", "-c", "script -qec '" + command + "' /dev/null </dev/null"},
                         &screen);
        ASSERT_NE(screen.find(" sent, "), std::string::npos) << "no progress line in:\n" << screen;
        std::string shown;
        for (const std::string& line : terminalLines(screen)) {
            EXPECT_EQ(line.find(" sent, "), std::string::npos) << line;
            shown += line + "\n";
        }
        for (const LabHost& agent : lab->agents(LabHost::Reach::Routed)) {
            EXPECT_NE(shown.find(agent.address), std::string::npos) << agent.name << " in:\n"
                                                                    << shown;
        }
    }
}

}  // namespace

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    const std::unique_ptr<TestNetwork> network = labOrSkip();
    lab = network.get();
    return RUN_ALL_TESTS();
}
