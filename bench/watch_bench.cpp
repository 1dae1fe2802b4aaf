// ferlune-scan keeping a live inventory on the private test network (tests/e2e/netlab.sh): a
// watch sweeping 198.18.4.0/22 every second while one responder answers from 1,000 of its
// addresses, for 100 rounds, with a state file. Each round replaces the state file, which tells
// when a round ended: then the watch's resident memory and CPU time are read from /proc. Prints
// the CPU time per round, the memory after rounds 1, 10, 50 and 100 with its growth, and the
// events printed after the first listing (an agent that flapped). Needs root; exits 77 where the
// network cannot be built. Prints figures, asserts nothing.
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "bench/benchmark_network.h"
#include "tests/e2e/test_network.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr std::size_t kSwarmSize = 1000;
constexpr int kRounds = 100;
constexpr char kWatchSeconds[] = "1";
constexpr char kSweptBlock[] = "198.18.4.0/22";
constexpr const char* kResponder = FERLUNE_SWARM_RESPONDER;
constexpr const char* kScanner = FERLUNE_SCAN;
constexpr char kResponderRequests[] = "1000000";
constexpr char kResponderSeconds[] = "3600";
constexpr std::chrono::milliseconds kResponderStart{300};
constexpr std::chrono::milliseconds kPoll{5};
// Far longer than a round of the sweep takes.
constexpr std::chrono::seconds kRoundLimit{30};
constexpr int kSampledRounds[] = {1, 10, 50, 100};
constexpr double kKibPerMib = 1024;

// What /proc tells of the watch at the end of a round.
struct RoundSample {
    double endMs = 0;  // after the watch started
    double cpuMs = 0;  // user and system, since the watch started
    long residentKib = 0;
};

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A field of /proc/PID/status in KiB: "VmRSS" now, "VmHWM" at its peak.
long statusKib(pid_t pid, const std::string& field) {
    std::istringstream lines(readFile("/proc/" + std::to_string(pid) + "/status"));
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind(field + ":", 0) == 0) {
            return std::stol(line.substr(field.size() + 1));
        }
    }
    return 0;
}

// User and system time, fields 14 and 15 of /proc/PID/stat, after the command's name.
double cpuMs(pid_t pid) {
    const std::string stat = readFile("/proc/" + std::to_string(pid) + "/stat");
    std::istringstream fields(stat.substr(stat.rfind(')') + 2));
    std::string field;
    for (int i = 3; i < 14; ++i) {
        fields >> field;
    }
    long user = 0, system = 0;
    fields >> user >> system;
    return static_cast<double>(user + system) * 1000 / static_cast<double>(sysconf(_SC_CLK_TCK));
}

// The inode of the file at `path`, 0 while there is none: a file replaced whole has a new one.
ino_t inodeOf(const std::string& path) {
    struct stat status {};
    return ::stat(path.c_str(), &status) == 0 ? status.st_ino : 0;
}

// Samples the watch at the end of each of its rounds, until `kRounds` or a round that never
// ends; as many samples as rounds ended.
std::vector<RoundSample> sampleRounds(pid_t pid, const std::string& state) {
    std::vector<RoundSample> samples;
    const Clock::time_point start = Clock::now();
    ino_t seen = 0;
    Clock::time_point last = start;
    while (samples.size() < kRounds && Clock::now() - last < kRoundLimit) {
        std::this_thread::sleep_for(kPoll);
        const ino_t now = inodeOf(state);
        if (now == 0 || now == seen) {
            continue;
        }
        seen = now;
        last = Clock::now();
        samples.push_back({std::chrono::duration<double, std::milli>(last - start).count(),
                           cpuMs(pid), statusKib(pid, "VmRSS")});
    }
    return samples;
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

void printFigures(const std::vector<RoundSample>& samples, long peakKib,
                  const std::string& output) {
    std::vector<double> cpu, wall;
    for (std::size_t i = 1; i < samples.size(); ++i) {
        cpu.push_back(samples[i].cpuMs - samples[i - 1].cpuMs);
        wall.push_back(samples[i].endMs - samples[i - 1].endMs);
    }
    std::printf(
        "   %zu rounds ended; between two ends %.0f ms median; CPU time per round %.1f ms"
        " median [%.1f to %.1f ms], %.2f s in all\n",
        samples.size(), median(wall), median(cpu),
        cpu.empty() ? 0 : *std::min_element(cpu.begin(), cpu.end()),
        cpu.empty() ? 0 : *std::max_element(cpu.begin(), cpu.end()),
        samples.empty() ? 0 : samples.back().cpuMs / 1000);
    std::printf("   resident memory after round");
    for (const int round : kSampledRounds) {
        if (static_cast<std::size_t>(round) <= samples.size()) {
            std::printf(" %d: %.2f MiB;", round,
                        static_cast<double>(samples[round - 1].residentKib) / kKibPerMib);
        }
    }
    if (samples.size() >= 10) {
        std::printf(" growth from round 10 to round %zu: %ld KiB; peak %.2f MiB\n", samples.size(),
                    samples.back().residentKib - samples[9].residentKib,
                    static_cast<double>(peakKib) / kKibPerMib);
    }
    std::istringstream lines(readFile(output));
    std::size_t listed = 0, events = 0;
    for (std::string line; std::getline(lines, line);) {
        ++(line.find("\"event\":") == std::string::npos ? listed : events);
    }
    std::printf("   first round listed %zu of %zu agents; %zu events printed after it\n", listed,
                kSwarmSize, events);
}

void benchWatch(const TestNetwork& lab) {
    const std::string folder = std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "/tmp";
    const std::string state = folder + "/" + lab.prefix() + "-watch-state.json";
    const std::string output = folder + "/" + lab.prefix() + "-watch.jsonl";
    const std::vector<std::string> argv{kScanner, "--watch", kWatchSeconds, "--format",
                                        "json",   "--state", state,         kSweptBlock};
    std::printf(
        "== a watch of %zu agents for %d rounds: ferlune-scan --watch %s --format json"
        " --state FILE %s\n",
        kSwarmSize, kRounds, kWatchSeconds, kSweptBlock);
    std::remove(state.c_str());
    std::string command = "exec";
    for (const std::string& word : argv) {
        command += " " + word;
    }
    BackgroundProgram watch({"sh", "-c", command + " >" + output});
    const std::vector<RoundSample> samples = sampleRounds(watch.pid(), state);
    const long peakKib = statusKib(watch.pid(), "VmHWM");
    watch.stop();
    printFigures(samples, peakKib, output);
    std::printf("   exit status %d after SIGTERM\n", watch.wait());
    std::remove(state.c_str());
    std::remove((state + ".lock").c_str());
    std::remove(output.c_str());
}

}  // namespace

int main() {
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    const std::unique_ptr<TestNetwork> lab = benchmarkNetwork(0, kSwarmSize);
    if (!lab) {
        return kSkipExitCode;
    }
    TestNetwork::enter(lab->netns("mgr"));
    BackgroundProgram responder({"ip", "netns", "exec", lab->netns("sm"), kResponder, "--requests",
                                 kResponderRequests, "--seconds", kResponderSeconds});
    std::this_thread::sleep_for(kResponderStart);
    benchWatch(*lab);
    return 0;
}
