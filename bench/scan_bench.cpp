// The headless scanner end to end on a private test network of namespaces (tests/e2e/netlab.sh),
// beside other scanners in the same run:
//  1. a unicast sweep of 198.18.4.0/22 while one responder answers from 1,000 of its addresses:
//     agents listed and wall time of ferlune-scan with its default settings, braa, onesixtyone
//     and nmap, several runs each, with what the kernels refused or dropped meanwhile;
//  2. the time from the start to the first and to the last of 50 real agents printed after a
//     broadcast, reading its JSON Lines through a pipe;
//  3. the peak memory and the wall time of a sweep of a whole /16;
//  4. a crawl of the crawl's test network (netlab.sh up <prefix> crawl): the time to its exit,
//     and from its last answer to its exit, the requests it sent, the agents it listed and its
//     peak memory, its hostile agents included;
//  5. the first and the last of 50 agents of both families printed after one datagram to
//     ff02::1 out of their link, against the same after one to 255.255.255.255.
// Needs root; exits 77 where the network cannot be built. Prints figures, asserts nothing.
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "bench/benchmark_network.h"
#include "bench/neighbour_table_stats.h"
#include "tests/e2e/test_network.h"

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kExtraAgents = 44;  // beside the lab's six that answer a broadcast: 50 in all
constexpr std::size_t kSwarmSize = 1000;
constexpr int kSweepRuns = 3;
constexpr int kAgentRuns = 5;
constexpr char kSweptBlock[] = "198.18.4.0/22";
// What the scanner sends to in that block: every address but its network and broadcast ones.
constexpr std::uint32_t kFirstSwept = 0xC6120401;  // 198.18.4.1
constexpr std::uint32_t kLastSwept = 0xC61207FE;   // 198.18.7.254
constexpr char kWholeBlock[] = "198.18.0.0/16";
constexpr char kWholeBlockWaitMs[] = "200";
constexpr char kCommunity[] = "merlak";
constexpr char kSysDescr[] = ".1.3.6.1.2.1.1.1.0";
// The responder's sysDescr, followed by the member's address.
constexpr char kSwarmDescription[] = "Swarm member ";
constexpr const char* kResponder = FERLUNE_SWARM_RESPONDER;
constexpr const char* kScanner = FERLUNE_SCAN;
constexpr const char* kTableAgent = FERLUNE_TABLE_AGENT;
constexpr int kCrawlRuns = 5;
constexpr int kDualAgents = 50;
constexpr char kCrawlScope[] = "198.18.0.0/22";
// The responder answers until it is stopped, also the broadcasts that a /16 sweep sends.
constexpr char kResponderBroadcasts[] = "1000000";
constexpr char kResponderSeconds[] = "3600";
constexpr std::chrono::milliseconds kResponderStart{300};
constexpr double kKibPerMib = 1024;

std::string dotted(std::uint32_t address) {
    return std::to_string(address >> 24) + "." + std::to_string(address >> 16 & 0xFF) + "." +
           std::to_string(address >> 8 & 0xFF) + "." + std::to_string(address & 0xFF);
}

double msSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// One run of a program in this process's namespace, its standard output read through a pipe as
// it comes. Its standard error is inherited.
struct Run {
    std::vector<std::pair<double, std::string>> lines;  // with their arrival, in ms after start
    double wallMs = 0;
    long maxRssKib = 0;
    int status = 0;
};

void readLines(int fd, Clock::time_point start, Run& run) {
    std::string pending;
    char buffer[4096];
    for (ssize_t n; (n = read(fd, buffer, sizeof buffer)) != 0;) {
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            break;
        }
        const double now = msSince(start);
        pending.append(buffer, static_cast<std::size_t>(n));
        for (std::size_t end; (end = pending.find('\n')) != std::string::npos;) {
            run.lines.emplace_back(now, pending.substr(0, end));
            pending.erase(0, end + 1);
        }
    }
    if (!pending.empty()) {
        run.lines.emplace_back(msSince(start), pending);
    }
}

Run runTimed(const std::vector<std::string>& argv) {
    std::vector<char*> args;
    for (const std::string& a : argv) {
        args.push_back(const_cast<char*>(a.c_str()));
    }
    args.push_back(nullptr);
    int pipeFds[2] = {-1, -1};
    if (pipe2(pipeFds, O_CLOEXEC) != 0) {
        throw std::runtime_error(std::string("pipe: ") + std::strerror(errno));
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDOUT_FILENO);
    Run run;
    const Clock::time_point start = Clock::now();
    pid_t pid = 0;
    const int spawned = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(pipeFds[1]);
    if (spawned == 0) {
        readLines(pipeFds[0], start, run);
    }
    close(pipeFds[0]);
    if (spawned != 0) {
        throw std::runtime_error("cannot run " + argv[0] + ": " + std::strerror(spawned));
    }
    int status = 0;
    rusage usage{};
    while (wait4(pid, &status, 0, &usage) < 0 && errno == EINTR) {
    }
    run.wallMs = msSince(start);
    run.maxRssKib = usage.ru_maxrss;
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return run;
}

bool installed(const std::string& program) {
    return TestNetwork::run({"sh", "-c", "command -v " + program + " >/dev/null"}) == 0;
}

struct Spread {
    double median = 0;
    double low = 0;
    double high = 0;
};

Spread spread(std::vector<double> values) {
    if (values.empty()) {
        return {};
    }
    std::sort(values.begin(), values.end());
    return {values[values.size() / 2], values.front(), values.back()};
}

void flushNeighbours(const TestNetwork& lab) {
    for (const char* host : {"mgr", "sm"}) {
        TestNetwork::run({"ip", "-n", lab.netns(host), "neigh", "flush", "all"});
    }
}

// UDP counters of one namespace, for all its sockets.
struct UdpCounts {
    long received = 0;     // datagrams delivered to a socket
    long bufferDrops = 0;  // datagrams dropped, a socket's receive buffer being full
};

UdpCounts udpCounts(const std::string& netns) {
    std::string text;
    TestNetwork::run({"ip", "netns", "exec", netns, "cat", "/proc/net/snmp"}, &text);
    std::istringstream lines(text);
    std::vector<std::string> names;
    UdpCounts counts;
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind("Udp: ", 0) != 0) {
            continue;
        }
        std::istringstream words(line.substr(5));
        if (names.empty()) {
            for (std::string name; words >> name;) {
                names.push_back(name);
            }
            continue;
        }
        long value = 0;
        for (std::size_t i = 0; i < names.size() && words >> value; ++i) {
            if (names[i] == "InDatagrams") {
                counts.received = value;
            } else if (names[i] == "RcvbufErrors") {
                counts.bufferDrops = value;
            }
        }
    }
    return counts;
}

// The swarm members that an output names: each reply's description holds its member's address.
std::size_t swarmMembersNamed(const Run& run) {
    std::set<std::string> members;
    for (const auto& [ms, line] : run.lines) {
        for (std::size_t at = line.find(kSwarmDescription); at != std::string::npos;
             at = line.find(kSwarmDescription, at + 1)) {
            const std::size_t from = at + std::strlen(kSwarmDescription);
            const std::size_t to = line.find_first_not_of("0123456789.", from);
            members.insert(line.substr(from, to == std::string::npos ? to : to - from));
        }
    }
    return members.size();
}

struct Tool {
    std::string name;
    std::vector<std::string> argv;
};

// What one run of a tool did, and what the kernels refused or dropped meanwhile.
struct SweepRun {
    double wallMs = 0;
    std::size_t listed = 0;
    long entriesBefore = 0;  // in the shared neighbour table, before the run
    long fulls = 0;
    long unresolvedDiscards = 0;
    long swarmReceived = 0;  // requests that reached the responder
    long managerDrops = 0;   // replies lost in the manager's receive buffers
};

SweepRun sweepOnce(const TestNetwork& lab, NeighbourTableStats& table, const Tool& tool) {
    flushNeighbours(lab);
    const NeighbourTableStats::Counts before = table.read();
    const UdpCounts swarmBefore = udpCounts(lab.netns("sm"));
    const UdpCounts managerBefore = udpCounts(lab.netns("mgr"));
    const Run run = runTimed(tool.argv);
    const NeighbourTableStats::Counts after = table.read();
    const UdpCounts swarmAfter = udpCounts(lab.netns("sm"));
    const UdpCounts managerAfter = udpCounts(lab.netns("mgr"));
    return {run.wallMs,
            swarmMembersNamed(run),
            before.entries,
            after.fulls - before.fulls,
            after.unresolvedDiscards - before.unresolvedDiscards,
            swarmAfter.received - swarmBefore.received,
            managerAfter.bufferDrops - managerBefore.bufferDrops};
}

std::vector<Tool> sweepTools(const std::string& hostFile, const std::string& communityFile) {
    const std::string range = std::string(kCommunity) + "@" + dotted(kFirstSwept) + "-" +
                              dotted(kLastSwept) + ":" + kSysDescr;
    return {
        {"ferlune-scan", {kScanner, kSweptBlock}},
        {"braa", {"braa", range}},
        {"onesixtyone -w 0", {"onesixtyone", "-c", communityFile, "-i", hostFile, "-w", "0"}},
        {"onesixtyone", {"onesixtyone", "-c", communityFile, "-i", hostFile}},
        {"nmap",
         {"nmap", "-n", "-sU", "-p161", "-T4", "--script", "snmp-sysdescr", "--script-args",
          std::string("snmpcommunity=") + kCommunity, "-iL", hostFile}},
    };
}

std::string commandLine(const Tool& tool) {
    std::string line = tool.argv.front() == kScanner ? "ferlune-scan" : tool.argv.front();
    for (std::size_t i = 1; i < tool.argv.size(); ++i) {
        line += " " + tool.argv[i];
    }
    return line;
}

Spread wallSeconds(const std::vector<SweepRun>& runs) {
    std::vector<double> values;
    for (const SweepRun& r : runs) {
        values.push_back(r.wallMs / 1000);
    }
    return spread(values);
}

void printSweep(const Tool& tool, const std::vector<SweepRun>& runs, const Spread& ours) {
    std::vector<double> listed, received;
    long fulls = 0, discards = 0, drops = 0, entries = 0;
    for (const SweepRun& r : runs) {
        listed.push_back(static_cast<double>(r.listed));
        received.push_back(static_cast<double>(r.swarmReceived));
        fulls += r.fulls;
        discards += r.unresolvedDiscards;
        drops += r.managerDrops;
        entries = std::max(entries, r.entriesBefore);
    }
    const Spread time = wallSeconds(runs);
    const Spread found = spread(listed);
    std::printf("   %-17s %4.0f of %zu listed (fewest %.0f), %6.2f s median [%.2f to %.2f s]",
                tool.name.c_str(), found.median, kSwarmSize, found.low, time.median, time.low,
                time.high);
    if (tool.argv.front() != kScanner) {
        std::printf(", ratio ours/theirs %.2f", ours.median / time.median);
    }
    std::printf(
        "\n      requests reaching the swarm %.0f (median); over %zu runs: %ld neighbour"
        " entries refused, %ld datagrams discarded unresolved, %ld replies dropped by"
        " full buffers; at most %ld entries in the shared table before a run\n",
        spread(received).median, runs.size(), fulls, discards, drops, entries);
}

// The goal of the scanner's defaults: every agent listed in every run, in less time than braa.
void printGoal(const std::vector<Tool>& tools, const std::vector<std::vector<SweepRun>>& runs) {
    const auto braa = std::find_if(tools.begin(), tools.end(),
                                   [](const Tool& tool) { return tool.argv.front() == "braa"; });
    if (braa == tools.end()) {
        return;
    }
    const std::vector<SweepRun>& ours = runs.front();
    const bool all = std::all_of(ours.begin(), ours.end(),
                                 [](const SweepRun& r) { return r.listed == kSwarmSize; });
    const bool faster = wallSeconds(ours).median <
                        wallSeconds(runs[static_cast<std::size_t>(braa - tools.begin())]).median;
    std::printf("   goal, every agent listed in every run and faster than braa: %s\n",
                all && faster ? "met"
                : all         ? "NOT met (slower)"
                              : "NOT met (agents missing)");
}

std::string writeFile(const std::string& path, const std::string& text) {
    std::ofstream(path) << text;
    return path;
}

void benchSweep(const TestNetwork& lab, NeighbourTableStats& table) {
    const std::string folder = std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "/tmp";
    std::string hosts;
    for (std::uint32_t a = kFirstSwept; a <= kLastSwept; ++a) {
        hosts += dotted(a) + "\n";
    }
    const std::string hostFile = writeFile(folder + "/" + lab.prefix() + "-hosts.txt", hosts);
    const std::string communityFile =
        writeFile(folder + "/" + lab.prefix() + "-communities.txt", std::string(kCommunity) + "\n");
    std::vector<Tool> tools;
    std::printf("== unicast sweep of a /22, %zu agents answering\n", kSwarmSize);
    std::printf(
        "   every tool sends to the same %u addresses (%s to %s), %d runs each in turn, from the"
        " manager's namespace; the manager's and the swarm's neighbour tables are flushed before"
        " every run (cold), the kernel's table (%ld entries at most) being shared by all"
        " namespaces\n",
        kLastSwept - kFirstSwept + 1, dotted(kFirstSwept).c_str(), dotted(kLastSwept).c_str(),
        kSweepRuns, table.cap());
    for (const Tool& tool : sweepTools(hostFile, communityFile)) {
        if (tool.argv.front() != kScanner && !installed(tool.argv.front())) {
            std::printf("   %s: not installed (Debian package %s)\n", tool.name.c_str(),
                        tool.argv.front().c_str());
            continue;
        }
        std::printf("   %-17s %s\n", tool.name.c_str(), commandLine(tool).c_str());
        tools.push_back(tool);
    }
    std::vector<std::vector<SweepRun>> runs(tools.size());
    for (int run = 0; run < kSweepRuns; ++run) {
        for (std::size_t t = 0; t < tools.size(); ++t) {
            runs[t].push_back(sweepOnce(lab, table, tools[t]));
        }
    }
    const Spread ours = wallSeconds(runs.front());
    for (std::size_t t = 0; t < tools.size(); ++t) {
        printSweep(tools[t], runs[t], ours);
    }
    printGoal(tools, runs);
    std::remove(hostFile.c_str());
    std::remove(communityFile.c_str());
}

void benchWholeBlock(const TestNetwork& lab, NeighbourTableStats& table) {
    std::printf("== sweep of a whole /16: ferlune-scan --wait %s %s\n", kWholeBlockWaitMs,
                kWholeBlock);
    flushNeighbours(lab);
    const NeighbourTableStats::Counts before = table.read();
    const Run run = runTimed({kScanner, "--wait", kWholeBlockWaitMs, kWholeBlock});
    const NeighbourTableStats::Counts after = table.read();
    // The table's first line holds the column names.
    const std::size_t listed = run.lines.empty() ? 0 : run.lines.size() - 1;
    std::printf(
        "   peak memory %.1f MiB (max RSS), %.1f s wall, %zu agents listed (exit status %d);"
        " %ld neighbour entries refused, %ld datagrams discarded unresolved\n",
        static_cast<double>(run.maxRssKib) / kKibPerMib, run.wallMs / 1000, listed, run.status,
        after.fulls - before.fulls, after.unresolvedDiscards - before.unresolvedDiscards);
}

// Start to the first and to the last of `agents` printed, and to the exit.
struct Arrivals {
    std::vector<double> first, last, exit;
};

void measureArrivals(const std::vector<std::string>& command,
                     const std::vector<std::string>& agents, Arrivals& into) {
    const Run run = runTimed(command);
    std::size_t seen = 0;
    for (const auto& [ms, line] : run.lines) {
        const bool ours = std::any_of(agents.begin(), agents.end(), [&](const std::string& a) {
            return line.find("\"ip\":\"" + a + "\"") != std::string::npos;
        });
        if (!ours) {
            continue;
        }
        if (++seen == 1) {
            into.first.push_back(ms);
        }
        if (seen == agents.size()) {
            into.last.push_back(ms);
        }
    }
    into.exit.push_back(run.wallMs);
    if (seen != agents.size()) {
        std::printf("   a run printed %zu of the %zu agents\n", seen, agents.size());
    }
}

void benchFiftyAgents(const TestNetwork& lab) {
    std::vector<std::string> agents;
    for (const LabHost& a : lab.agents(LabHost::Reach::Lan)) {
        agents.push_back(a.address);
    }
    std::printf(
        "== %zu real agents answering one broadcast: ferlune-scan --format json, from the start"
        " to the first and to the last agent printed (%d runs)\n",
        agents.size(), kAgentRuns);
    for (const bool cold : {true, false}) {
        Arrivals arrivals;
        for (int run = 0; run < kAgentRuns; ++run) {
            if (cold) {
                flushNeighbours(lab);
            }
            measureArrivals({kScanner, "--format", "json"}, agents, arrivals);
        }
        const Spread first = spread(arrivals.first), last = spread(arrivals.last),
                     exit = spread(arrivals.exit);
        std::printf(
            "   %s neighbour table: first %.1f ms median [%.1f to %.1f], last %.1f ms [%.1f to"
            " %.1f], exit %.0f ms [%.0f to %.0f]\n",
            cold ? "flushed" : "warm   ", first.median, first.low, first.high, last.median,
            last.low, last.high, exit.median, exit.low, exit.high);
    }
}

void printArrivals(const char* what, const Arrivals& arrivals) {
    const Spread first = spread(arrivals.first), last = spread(arrivals.last),
                 exit = spread(arrivals.exit);
    std::printf(
        "   %s: first %.1f ms median [%.1f to %.1f], last %.1f ms [%.1f to %.1f], exit %.0f ms"
        " [%.0f to %.0f]\n",
        what, first.median, first.low, first.high, last.median, last.low, last.high, exit.median,
        exit.low, exit.high);
}

// 50 agents of both families on the manager's link of the dual-stack network: the first and the
// last printed after one datagram to ff02::1 out of that link, and after one to
// 255.255.255.255, in turns, each with the manager's neighbour table flushed.
void benchAllNodes() {
    std::unique_ptr<TestNetwork> lab;
    try {
        lab = std::make_unique<TestNetwork>(
            labPrefixForThisProcess() + "d",
            std::vector<std::string>{"dual", "agents", std::to_string(kDualAgents)});
    } catch (const LabUnavailable& e) {
        std::printf("== all-nodes multicast: skipped, %s\n", e.what());
        return;
    }
    std::vector<std::string> ipv4, ipv6;
    for (const LabHost& host : lab->hosts()) {
        if (host.name.starts_with("b")) {
            ipv4.push_back(host.address);
            ipv6.push_back(host.linkLocal6 + "%eth0");
        }
    }
    const auto command = [&lab](const char* target) {
        return std::vector<std::string>{"ip",     "netns",    "exec", lab->netns("mgr"),
                                        kScanner, "--format", "json", target};
    };
    std::printf(
        "== %zu agents of both families on one link: ferlune-scan --format json to ff02::1%%eth0"
        " and to 255.255.255.255, from the start to the first and to the last of them printed"
        " (%d runs each, in turns, neighbour table flushed)\n",
        ipv4.size(), kAgentRuns);
    Arrivals multicast, broadcast;
    for (int run = 0; run < kAgentRuns; ++run) {
        TestNetwork::run({"ip", "-n", lab->netns("mgr"), "neigh", "flush", "all"});
        measureArrivals(command("ff02::1%eth0"), ipv6, multicast);
        TestNetwork::run({"ip", "-n", lab->netns("mgr"), "neigh", "flush", "all"});
        measureArrivals(command("255.255.255.255"), ipv4, broadcast);
    }
    printArrivals("ff02::1%eth0   ", multicast);
    printArrivals("255.255.255.255", broadcast);
}

// What a capture of SNMP on the crawl's manager saw: requests sent, and the last answer's arrival
// in seconds since the epoch.
struct CrawlWire {
    long requests = 0;
    double lastAnswer = 0;
};

CrawlWire readCrawlCapture(const std::string& path) {
    std::ifstream in(path);
    CrawlWire wire;
    for (std::string line; std::getline(in, line);) {
        // "1765620000.123456 IP 198.18.0.2.40000 > 198.18.0.1.161: ..." for a request.
        std::istringstream words(line);
        double at = 0;
        std::string ip, from, arrow, to;
        if (!(words >> at >> ip >> from >> arrow >> to)) {
            continue;
        }
        if (to.ends_with(".161:")) {
            ++wire.requests;
        } else if (from.ends_with(".161")) {
            wire.lastAnswer = std::max(wire.lastAnswer, at);
        }
    }
    return wire;
}

double epochSeconds() {
    return std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

void benchCrawl() {
    std::unique_ptr<TestNetwork> lab;
    try {
        lab = std::make_unique<TestNetwork>(labPrefixForThisProcess() + "c",
                                            std::vector<std::string>{"crawl", kTableAgent});
    } catch (const LabUnavailable& e) {
        std::printf("== crawl: skipped, %s\n", e.what());
        return;
    }
    const std::vector<std::string> command{"ip",       "netns",   "exec",    lab->netns("mgr"),
                                           kScanner,   "--crawl", "--scope", kCrawlScope,
                                           "--format", "json"};
    std::printf(
        "== crawl of the crawl's test network: ferlune-scan --crawl --scope %s --format json"
        " (%d runs; 2 routers, 3 subnets, 9 agents of which 3 hostile: a walk that loops, a table"
        " of 100,000 rows, tables pointing outside)\n",
        kCrawlScope, kCrawlRuns);
    const std::string capture = "/tmp/" + lab->prefix() + "-crawl.txt";
    std::vector<double> exits, afterLast, requests, listed, rss;
    for (int i = 0; i < kCrawlRuns; ++i) {
        TestNetwork::run({"ip", "-n", lab->netns("mgr"), "neigh", "flush", "all"});
        BackgroundProgram tcpdump({"sh", "-c",
                                   "exec ip netns exec " + lab->netns("mgr") +
                                       " tcpdump -i eth0 -n -tt -l 'udp port 161' >" + capture},
                                  "/dev/null");
        std::this_thread::sleep_for(kResponderStart);
        const Run run = runTimed(command);
        const double exited = epochSeconds();
        std::this_thread::sleep_for(kResponderStart);
        tcpdump.stop();
        const CrawlWire wire = readCrawlCapture(capture);
        exits.push_back(run.wallMs);
        afterLast.push_back((exited - wire.lastAnswer) * 1000);
        requests.push_back(static_cast<double>(wire.requests));
        listed.push_back(static_cast<double>(run.lines.size()));
        rss.push_back(static_cast<double>(run.maxRssKib) / kKibPerMib);
    }
    std::remove(capture.c_str());
    const Spread exit = spread(exits), after = spread(afterLast), sent = spread(requests),
                 agents = spread(listed), memory = spread(rss);
    std::printf(
        "   start to exit (every record is printed at the end) %.0f ms median [%.0f to %.0f];"
        " last answer to exit %.0f ms [%.0f to %.0f]; %.0f requests [%.0f to %.0f]; %.0f agents"
        " listed [%.0f to %.0f]; peak memory %.1f MiB [%.1f to %.1f]\n",
        exit.median, exit.low, exit.high, after.median, after.low, after.high, sent.median,
        sent.low, sent.high, agents.median, agents.low, agents.high, memory.median, memory.low,
        memory.high);
    std::printf("   goal, crawled in under one second after its last answer: %s\n",
                after.high < 1000 ? "met" : "NOT met");
}

}  // namespace

int main() {
    // The responder's lines go to the same output: keep the order in which things happen.
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    const std::unique_ptr<TestNetwork> lab = benchmarkNetwork(kExtraAgents, kSwarmSize);
    if (!lab) {
        return kSkipExitCode;
    }
    NeighbourTableStats table;
    TestNetwork::enter(lab->netns("mgr"));
    {
        BackgroundProgram responder({"ip", "netns", "exec", lab->netns("sm"), kResponder,
                                     "--requests", kResponderBroadcasts, "--seconds",
                                     kResponderSeconds});
        std::this_thread::sleep_for(kResponderStart);
        benchSweep(*lab, table);
        benchWholeBlock(*lab, table);
    }
    // Without the swarm, which would answer the broadcast too.
    benchFiftyAgents(*lab);
    benchCrawl();
    benchAllNodes();
    return 0;
}
