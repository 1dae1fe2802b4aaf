/*
 * Runs the scanner as a user would in the manager's namespace and gives the end-to-end tests
 * shared checks over its results. runScanner builds an `ip netns exec … env` command line, empties
 * the manager's and router's neighbour tables first, and notes on standard error when the kernel's
 * shared neighbour table filled during the run. PinnedEphemeralPort narrows the manager
 * namespace's local port range to one port when built and writes back the range it read there when
 * destroyed. recordsByAddress and expectRefused turn a ScanRun into gtest expectations, while
 * addressValue and joined serve ordering and messages.
 */
#include "tests/e2e/scan_command.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <set>
#include <sstream>
#include <stdexcept>

using nlohmann::json;

namespace {

// The one range of ephemeral ports, which IPv6 sockets share.
constexpr const char* kPortRange = "net.ipv4.ip_local_port_range";

// Every field a record may hold; one that is unknown is left out rather than null.
const std::set<std::string> kRecordFields{"ip",
                                          "mac",
                                          "vendor",
                                          "enterprise",
                                          "description",
                                          "description_hex",
                                          "versions",
                                          "community",
                                          "sys_name",
                                          "sys_object_id",
                                          "sys_contact",
                                          "sys_location",
                                          "sys_up_time",
                                          "engine_id",
                                          "engine_enterprise",
                                          "engine_format",
                                          "engine_value",
                                          "engine_boots",
                                          "engine_time",
                                          "found_by",
                                          "addresses",
                                          "neighbours",
                                          "rtt_ms"};

// The failed entries that a sweep leaves for silent addresses must not pile up from run to run
// in a table that bounds the whole machine's entries.
void flushNeighbours(const TestNetwork& lab) {
    // A set, so that a namespace shared by several managers or routers is flushed only once.
    std::set<std::string> namespaces;
    for (const LabHost& host : lab.hosts()) {
        if (host.role == LabHost::Role::Manager || host.role == LabHost::Role::Router) {
            namespaces.insert(host.netns);
        }
    }
    for (const std::string& netns : namespaces) {
        TestNetwork::run({"ip", "-n", netns, "neigh", "flush", "all"});
    }
}

// How often the kernel found its neighbour table full, which every namespace of the machine
// shares: when other test networks fill it, agents cannot resolve the manager to answer it.
long neighbourTableFulls() {
    std::ifstream stats("/proc/net/stat/arp_cache");
    std::string line;
    std::getline(stats, line);  // the header; then one line per processor, table_fulls last
    long fulls = 0;
    while (std::getline(stats, line)) {
        // The last field of each line is table_fulls in hexadecimal; "0000000a" adds 10.
        fulls += std::stol(line.substr(line.find_last_of(' ') + 1), nullptr, 16);
    }
    return fulls;
}

}  // namespace

ScanRun runScanner(const TestNetwork& lab, const std::vector<std::string>& command,
                   const std::vector<std::string>& environment) {
    std::vector<std::string> argv{"ip", "netns", "exec", lab.netns("mgr"), "env"};
    // The inherited locale variables are removed before the caller's assignments are added, so the
    // locale comes only from `environment`, and an "LC_ALL=…" given there still applies.
    for (const char* variable : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        argv.insert(argv.end(), {"-u", variable});
    }
    argv.insert(argv.end(), environment.begin(), environment.end());
    argv.insert(argv.end(), command.begin(), command.end());
    // The flush comes before the baseline count, so the difference below covers only the scanner's
    // run.
    flushNeighbours(lab);
    const long fullsBefore = neighbourTableFulls();
    ScanRun run;
    run.status = TestNetwork::run(argv, &run.out, &run.err);
    // A positive difference is only a note; the run's status and output are left as they are.
    if (const long fulls = neighbourTableFulls() - fullsBefore; fulls > 0) {
        std::fprintf(stderr, "note: the kernel's neighbour table was full %ld times during %s\n",
                     fulls, joined(command).c_str());
    }
    return run;
}

std::uint32_t addressValue(const std::string& dotted) {
    in_addr address{};
    // A bad text fails the expectation, but the function still returns the zeroed address, 0.
    EXPECT_EQ(inet_pton(AF_INET, dotted.c_str(), &address), 1) << dotted;
    return ntohl(address.s_addr);
}

PinnedEphemeralPort::PinnedEphemeralPort(const TestNetwork& lab, int port)
    : netns_(lab.netns("mgr")) {
    // sysctl prints the two bounds separated by a tab and ending in a newline. The tab becomes a
    // space and the newline is dropped, so the text can later be written back in the same form
    // that set() writes.
    TestNetwork::run(sysctl({"-n", kPortRange}), &previous_);
    std::replace(previous_.begin(), previous_.end(), '\t', ' ');
    previous_.erase(previous_.find_last_not_of('\n') + 1);
    set(std::to_string(port) + " " + std::to_string(port));
}

// Writes back the range read at construction.
PinnedEphemeralPort::~PinnedEphemeralPort() {
    set(previous_);
}

std::vector<std::string> PinnedEphemeralPort::sysctl(const std::vector<std::string>& args) const {
    std::vector<std::string> argv{"ip", "netns", "exec", netns_, "sysctl"};
    argv.insert(argv.end(), args.begin(), args.end());
    return argv;
}

void PinnedEphemeralPort::set(const std::string& range) const {
    // -w writes the value and -q keeps sysctl from echoing it. A nonzero status throws, so the
    // test fails instead of running with an unpinned port.
    if (TestNetwork::run(sysctl({"-qw", std::string(kPortRange) + "=" + range})) != 0) {
        throw std::runtime_error("cannot set the port range of the manager to " + range);
    }
}

void expectRefused(const ScanRun& run) {
    constexpr int kUsageErrorExit = 2;
    EXPECT_EQ(run.status, kUsageErrorExit);
    EXPECT_EQ(run.out, "");
    EXPECT_TRUE(run.err.starts_with("ferlune-scan: ")) << run.err;
    // Together with the next check, this means exactly one line, ended by its newline.
    EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
    EXPECT_TRUE(run.err.ends_with('\n')) << run.err;
}

std::map<std::string, json> recordsByAddress(const std::string& out) {
    std::map<std::string, json> records;
    std::istringstream lines(out);
    for (std::string line; std::getline(lines, line);) {
        try {
            const json record = json::parse(line);
            for (const auto& [field, value] : record.items()) {
                // An unknown or null field fails the test, and the remaining fields are still
                // checked.
                EXPECT_TRUE(kRecordFields.count(field) != 0 && !value.is_null()) << line;
            }
            // at() throws when "ip" is missing or not a string; the catch below reports that line
            // as a failure.
            const std::string ip = record.at("ip").get<std::string>();
            // The first record for an address is kept; a second one is reported.
            EXPECT_TRUE(records.emplace(ip, record).second) << "a second record for " << ip;
        } catch (const json::exception& e) {
            ADD_FAILURE() << e.what() << " in the line: " << line;
        }
    }
    return records;
}

std::string joined(const std::vector<std::string>& words) {
    std::string text;
    for (const std::string& w : words) {
        // The space goes only before words after the first: {"a","b"} gives "a b", and no words
        // give "".
        text += (text.empty() ? "" : " ") + w;
    }
    return text;
}
