// The real ferlune-scan keeping an inventory between runs (--state) in the manager's namespace of
// the test network (netlab.sh): what a later run prints when agents go, state files that are cut,
// empty or no JSON, two runs on one state, and Prometheus's service discovery read back.
#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/e2e/scan_command.h"
#include "tests/e2e/test_network.h"

using nlohmann::json;
namespace fs = std::filesystem;

namespace {

const char* const kScanner = FERLUNE_SCAN;
const std::vector<std::string> kEnglish{"LANG=en_US.UTF-8"};

TestNetwork* lab = nullptr;

ScanRun scan(const std::vector<std::string>& args) {
    std::vector<std::string> command{kScanner};
    command.insert(command.end(), args.begin(), args.end());
    return runScanner(*lab, command, kEnglish);
}

std::string readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void writeFile(const fs::path& path, const std::string& octets) {
    std::ofstream(path, std::ios::binary) << octets;
}

// A folder of the test's own for state and output files.
class InventoryTest : public testing::Test {
  protected:
    InventoryTest() : folder_(fs::temp_directory_path() / ("ferlune-inventory-" + lab->prefix())) {
        fs::remove_all(folder_);
        fs::create_directories(folder_);
    }
    ~InventoryTest() override { fs::remove_all(folder_); }

    std::string path(const char* name) const { return (folder_ / name).string(); }

    fs::path folder_;
};

// An agent of the lab that a test may stop: the last one of the LAN, which the tests before do
// not need again.
const LabHost& stoppable() {
    return lab->host("a5");
}

// The scanner in the manager's namespace, in English, its standard output into `output`.
std::vector<std::string> inManager(const std::vector<std::string>& args,
                                   const std::string& output) {
    std::string command =
        "exec ip netns exec " + lab->netns("mgr") + " env LANG=en_US.UTF-8 " + kScanner;
    for (const std::string& arg : args) {
        command += " " + arg;
    }
    return {"sh", "-c", command + " >" + output};
}

void stopAgent(const LabHost& agent) {
    const char* tmp = std::getenv("TMPDIR");
    const fs::path pidFile = fs::path(tmp != nullptr ? tmp : "/tmp") /
                             ("ferlune-lab-" + lab->prefix()) / agent.name / "snmpd.pid";
    const int pid = std::stoi(readFile(pidFile));
    ASSERT_EQ(kill(pid, SIGTERM), 0);
    for (int tries = 0; tries < 100 && kill(pid, 0) == 0; ++tries) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

}  // namespace

TEST_F(InventoryTest, statesThatCannotBeReadAreRefusedAndLeftAsTheyAre) {
    const std::string state = path("state.json");
    ASSERT_EQ(scan({"--state", state}).status, 0);
    const std::string whole = readFile(state);
    ASSERT_FALSE(whole.empty());
    const std::pair<std::string, const char*> bad[] = {
        {whole.substr(0, whole.size() / 2), "is unreadable (not JSON)"},
        {"", "is empty"},
        {"agents: none\n", "is unreadable (not JSON)"},
        {R"({"version":99,"agents":[]})", "is JSON but no inventory of this version"},
    };
    for (const auto& [octets, why] : bad) {
        SCOPED_TRACE(why);
        writeFile(state, octets);
        const ScanRun run = scan({"--state", state});
        expectRefused(run);
        EXPECT_EQ(run.err,
                  "ferlune-scan: state file \"" + state + "\" " + why + "; it is left as it is\n");
        EXPECT_EQ(readFile(state), octets);
    }
}

TEST_F(InventoryTest, aSecondRunOnOneStateIsRefused) {
    const std::string state = path("state.json");
    // flock(1) takes the same lock as a run.
    BackgroundProgram holder({"flock", "-n", state + ".lock", "sleep", "30"});
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    const ScanRun run = scan({"--state", state});
    expectRefused(run);
    EXPECT_EQ(run.err, "ferlune-scan: state file \"" + state +
                           "\" is in use by another run of ferlune-scan\n");
    EXPECT_FALSE(fs::exists(state));
}

TEST_F(InventoryTest, serviceDiscoveryForPrometheusWithoutCommunities) {
    const std::string targets = path("targets.json");
    const ScanRun run =
        scan({"--format", "sd", "--output", targets, "-c", "merlak", "-c", "autre"});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "");
    const std::string text = readFile(targets);
    EXPECT_EQ(text.find("merlak"), std::string::npos);
    EXPECT_EQ(text.find("autre"), std::string::npos);
    const json groups = json::parse(text);
    std::set<std::string> listed;
    for (const json& group : groups) {
        ASSERT_EQ(group.at("targets").size(), 1U);
        listed.insert(group.at("targets").front().get<std::string>());
        EXPECT_EQ(group.at("labels").at("snmp_version"), "1");
    }
    std::set<std::string> expected;
    for (const LabHost& agent : lab->agents(LabHost::Reach::Lan)) {
        expected.insert(agent.address);
    }
    expected.insert(lab->host("a6").address);  // answers the other community
    EXPECT_EQ(listed, expected);
    // Rewritten only when it changes: a second run leaves the same file in place.
    const auto written = fs::last_write_time(targets);
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    ASSERT_EQ(scan({"--format", "sd", "--output", targets, "-c", "merlak", "-c", "autre"}).status,
              0);
    EXPECT_EQ(fs::last_write_time(targets), written);
}

// A signal in the middle of a round lets that round end: its listing and the state are complete,
// and the watch ends with status 0. A second Ctrl-C ends it at once, before any state is written.
TEST_F(InventoryTest, aSignalEndsAWatchAfterTheRoundUnderWay) {
    const std::string state = path("state.json");
    const std::string output = path("watch.out");
    const std::pair<const char*, int> stops[] = {{"json", SIGINT}, {"table", SIGTERM}};
    for (const auto& [format, signal] : stops) {
        SCOPED_TRACE(format);
        fs::remove(state);
        BackgroundProgram watch(inManager(
            {"--watch", "1", "--wait", "3000", "--format", format, "--state", state}, output));
        // Within the first round's three seconds of listening, long after the agents answered.
        std::this_thread::sleep_for(std::chrono::seconds(1));
        watch.signal(signal);
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        EXPECT_FALSE(watch.finished()) << "the round was cut short";
        EXPECT_EQ(watch.wait(), 0);
        const std::string listing = readFile(output);
        const json inventory = json::parse(readFile(state));
        EXPECT_EQ(inventory.at("agents").size(), lab->agents(LabHost::Reach::Lan).size());
        for (const LabHost& agent : lab->agents(LabHost::Reach::Lan)) {
            EXPECT_NE(listing.find(agent.address), std::string::npos) << agent.name;
        }
    }
    fs::remove(state);
    BackgroundProgram watch(inManager({"--watch", "1", "--wait", "3000", "--state", state}, output),
                            {}, SIGINT);
    std::this_thread::sleep_for(std::chrono::seconds(1));
    watch.signal(SIGINT);
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    watch.stop();
    EXPECT_EQ(watch.wait(), 128 + SIGINT);
    EXPECT_FALSE(fs::exists(state));
    EXPECT_EQ(readFile(output), "");
}

// A cause that fails a send in every round is said once for the whole watch, and the watch goes
// on with the requests the system takes.
TEST_F(InventoryTest, aWatchSaysASendFailureOnce) {
    const std::string output = path("watch.out");
    const std::string errors = path("watch.err");
    const std::string tooLong(70000, 'x');
    BackgroundProgram watch(
        inManager({"--watch", "1", "--wait", "300", "-c", "merlak", "-c", tooLong}, output),
        errors);
    // Three rounds and more.
    std::this_thread::sleep_for(std::chrono::milliseconds(3500));
    watch.stop();
    EXPECT_EQ(watch.wait(), 2);
    EXPECT_NE(readFile(output).find(lab->host("a1").address), std::string::npos);
    const std::string said = readFile(errors);
    EXPECT_TRUE(said.starts_with("ferlune-scan: request too long for a UDP datagram, to ")) << said;
    EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
}

// A run that Ctrl-C stops says nothing of the agents it did not reach yet: it prints what it
// found, exits with 130, and leaves the state as the run before wrote it.
TEST_F(InventoryTest, aStoppedRunLeavesTheState) {
    const std::string state = path("state.json");
    const std::string output = path("run.out");
    ASSERT_EQ(scan({"--state", state}).status, 0);
    const std::string before = readFile(state);
    const auto written = fs::last_write_time(state);
    BackgroundProgram run(inManager({"--wait", "60000", "--state", state}, output), {}, SIGINT);
    // Long after the agents answered, long before the wait is over.
    std::this_thread::sleep_for(std::chrono::seconds(2));
    run.stop();
    EXPECT_EQ(run.wait(), 128 + SIGINT);
    EXPECT_NE(readFile(output).find(lab->host("a1").address), std::string::npos);
    EXPECT_EQ(readFile(state), before);
    EXPECT_EQ(fs::last_write_time(state), written) << "written again";
}

// A watch lists at its first round, then prints each change as it comes: an agent stopped is gone
// after two rounds without it, and new once started again. A termination signal ends it after its
// round, with status 0 and the state complete.
TEST_F(InventoryTest, aWatchPrintsChangesUntilASignalEndsIt) {
    const std::string state = path("state.json");
    const std::string output = path("watch.jsonl");
    BackgroundProgram watch(
        inManager({"--watch", "1", "--format", "json", "--state", state}, output));
    const auto linesOf = [&] {
        std::vector<json> lines;
        std::istringstream in(readFile(output));
        for (std::string line; std::getline(in, line);) {
            lines.push_back(json::parse(line));
        }
        return lines;
    };
    const auto waitFor = [&](std::size_t count) {
        for (int tries = 0; tries < 200 && linesOf().size() < count; ++tries) {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return linesOf();
    };
    const std::size_t listed = lab->agents(LabHost::Reach::Lan).size();
    ASSERT_EQ(waitFor(listed).size(), listed);
    const LabHost& leaving = lab->host("a4");
    stopAgent(leaving);
    const std::vector<json> lines = waitFor(listed + 1);
    ASSERT_EQ(lines.size(), listed + 1);
    EXPECT_EQ(lines.back().at("event"), "gone");
    EXPECT_EQ(lines.back().at("ip"), leaving.address);
    lab->restartAgent(leaving.name);
    const std::vector<json> back = waitFor(listed + 2);
    ASSERT_EQ(back.size(), listed + 2);
    EXPECT_EQ(back.back().at("event"), "new");
    EXPECT_EQ(back.back().at("ip"), leaving.address);
    watch.stop();
    EXPECT_EQ(watch.wait(), 0);
    const json inventory = json::parse(readFile(state));
    EXPECT_EQ(inventory.at("agents").size(), listed);
}

// An agent restarted with a new firmware is one change: its description, and a reboot that its
// uptime, back near zero, tells.
TEST_F(InventoryTest, aWatchReportsANewDescriptionAndARestart) {
    const std::string state = path("state.json");
    const std::string output = path("watch.txt");
    BackgroundProgram watch(inManager({"--watch", "1", "-d", "--state", state}, output));
    const LabHost& switchAgent = lab->host("a7");
    const auto lineOf = [&](const std::string& start) {
        for (int tries = 0; tries < 200; ++tries) {
            std::istringstream lines(readFile(output));
            for (std::string line; std::getline(lines, line);) {
                if (line.starts_with(start)) {
                    return line;
                }
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return std::string();
    };
    ASSERT_NE(lineOf(switchAgent.address), "") << readFile(output);
    lab->restartAgent(switchAgent.name, "Commutateur du 3e \\xe9tage, micrologiciel 2");
    const std::string change = lineOf("~ " + switchAgent.address);
    EXPECT_TRUE(change.find("Commutateur du 3e étage, micrologiciel 2") != std::string::npos)
        << change;
    EXPECT_TRUE(change.ends_with("(description reboot)")) << change;
    watch.stop();
    EXPECT_EQ(watch.wait(), 0);
}

// A watch killed at any moment of its rounds, here at times spread over a dozen of them, leaves
// its state whole: the inventory of before or the one after, never a part; what it was writing is
// cleared by the next run.
TEST_F(InventoryTest, aWatchKilledAtAnyMomentLeavesAWholeState) {
    const std::string state = path("state.json");
    const std::vector<std::string> command = inManager(
        {"--watch", "1", "--wait", "300", "--format", "json", "--state", state}, "/dev/null");
    std::optional<std::size_t> agents;  // as many in every state written
    for (int run = 0; run < 12; ++run) {
        SCOPED_TRACE(run);
        BackgroundProgram watch(command, {}, SIGKILL);
        std::this_thread::sleep_for(std::chrono::milliseconds(137 * run % 1100 + 20));
        watch.stop();
        if (!fs::exists(state)) {
            continue;  // killed before its first round was over
        }
        const json inventory = json::parse(readFile(state), nullptr, false);
        ASSERT_FALSE(inventory.is_discarded()) << readFile(state);
        EXPECT_EQ(inventory.at("version"), 1);
        EXPECT_GT(inventory.at("agents").size(), 0U);
        EXPECT_EQ(inventory.at("agents").size(), agents.value_or(inventory.at("agents").size()));
        agents = inventory.at("agents").size();
    }
    ASSERT_TRUE(fs::exists(state));
    ASSERT_EQ(scan({"--state", state}).status, 0);
    for (const auto& entry : fs::directory_iterator(folder_)) {
        EXPECT_FALSE(entry.path().filename().string().starts_with("state.json.new-"))
            << entry.path();
    }
}

// Last: it stops an agent. The first run lists; later ones print what changed since the run
// before; an agent is gone after two runs without it.
TEST_F(InventoryTest, laterRunsPrintWhatChanged) {
    const std::string state = path("state.json");
    const ScanRun first = scan({"--state", state});
    ASSERT_EQ(first.status, 0) << first.err;
    EXPECT_NE(first.out.find(stoppable().address), std::string::npos) << first.out;
    EXPECT_EQ(scan({"--state", state}).out, "");
    stopAgent(stoppable());
    EXPECT_EQ(scan({"--state", state}).out, "");
    const ScanRun gone = scan({"--state", state, "--format", "json"});
    EXPECT_EQ(gone.status, 0) << gone.err;
    const json event = json::parse(gone.out);
    EXPECT_EQ(event.at("event"), "gone");
    EXPECT_EQ(event.at("ip"), stoppable().address);
    EXPECT_TRUE(event.at("time").get<std::string>().ends_with("Z"));
    EXPECT_EQ(scan({"--state", state}).out, "");
}

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    const std::unique_ptr<TestNetwork> network = labOrSkip();
    lab = network.get();
    return RUN_ALL_TESTS();
}
