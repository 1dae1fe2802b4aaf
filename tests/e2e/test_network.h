#pragma once

#include <csignal>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

// One host of the test network, as netlab.sh built it. A host with a second interface has a
// second entry, under a name of its own ("mgr2": eth1 of "mgr", in the same namespace).
struct LabHost {
    // Swarm: one host owning many addresses, for benchmarks (netlab.sh up ... swarm N).
    enum class Role { Manager, Router, Agent, Noise, Swarm };
    // Lan: answers a request broadcast on the manager's link. Routed: answers unicast requests
    // that come through the router. SecondLan: answers a request broadcast on the manager's
    // second link, which a limited broadcast from the manager does not reach. V3Only: has
    // neither community nor user, and answers SNMPv3 engine discovery only. None: never answers
    // the community "merlak".
    enum class Reach { None, Lan, Routed, SecondLan, V3Only };

    Role role = Role::Agent;
    std::string name;     // "a1"
    std::string netns;    // "<prefix>-a1"
    std::string address;  // dotted decimal; empty for a host without IPv4
    // Only in the dual-stack network (netlab.sh up ... dual): the host's IPv6 address
    // ("fd00:198:18::11") and its link-local address ("fe80::ff:fe00:611"), both as the kernel
    // writes them; empty for a host without IPv6.
    std::string address6;
    std::string linkLocal6;
    std::string mac;        // as the kernel writes it: "02:00:00:00:00:01"
    std::string community;  // "-" for none
    Reach reach = Reach::None;
    std::string description;  // the octets of the agent's sysDescr.0
    // The octets of the agent's snmpEngineID when the lab sets it; empty when the agent makes up
    // its own at start.
    std::string engineId;
};

// The test network cannot be built on this machine (no root, no namespaces, no agent program).
// Tests report themselves as skipped, with what() as the reason.
class LabUnavailable : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// Exit status of a test program that could not build its network; ctest counts it as a skip.
inline constexpr int kSkipExitCode = 77;

// The private network of real SNMP agents of tests/e2e/netlab.sh, alive from construction to
// destruction. Construction runs "netlab.sh up" and raises LabUnavailable or std::runtime_error;
// destruction runs "netlab.sh down". Should the process die without destroying it, the lab's
// watchdog removes the network once the process has ended.
class TestNetwork {
  public:
    // `prefix`: 1 to 12 lower-case letters or digits, unique among concurrent runs. `extras`
    // go to "netlab.sh up" after the prefix, such as {"agents", "45"} for benchmarks or
    // {"dual"} for the dual-stack network.
    explicit TestNetwork(const std::string& prefix, const std::vector<std::string>& extras = {});
    ~TestNetwork();
    TestNetwork(const TestNetwork&) = delete;
    TestNetwork& operator=(const TestNetwork&) = delete;

    const std::string& prefix() const { return prefix_; }
    // The namespace of host `name`: "<prefix>-<name>". A second interface's entry holds the
    // namespace of its host.
    std::string netns(const std::string& name) const { return prefix_ + "-" + name; }
    const std::vector<LabHost>& hosts() const { return hosts_; }
    const LabHost& host(const std::string& name) const;
    std::vector<LabHost> agents(LabHost::Reach reach) const;

    // Stops the agent of host `name` and starts it again, with `description` (printf escapes) as
    // its sysDescr when one is given; its engine counts one boot more. Raises std::runtime_error
    // when it does not start.
    void restartAgent(const std::string& name, const std::string& description = {}) const;

    // Moves the calling thread into namespace `netns`; threads it starts later follow it. Call it
    // before the first socket is made.
    static void enter(const std::string& netns);

    // Runs a program to its end; returns its exit status (128 + signal when killed). Its standard
    // output goes to `output` and its standard error to `errors` when given, else they are
    // inherited.
    static int run(const std::vector<std::string>& argv, std::string* output = nullptr,
                   std::string* errors = nullptr);

  private:
    std::string prefix_;
    std::vector<LabHost> hosts_;
};

// A program running beside the test, such as a capture or a fault sender. Its standard error
// goes to `stderrFile` when given. Destruction ends it (`stopSignal`, SIGTERM unless given, by its
// own process id) if it is still running, and reaps it.
class BackgroundProgram {
  public:
    explicit BackgroundProgram(const std::vector<std::string>& argv,
                               const std::string& stderrFile = {}, int stopSignal = SIGTERM);
    ~BackgroundProgram();
    BackgroundProgram(const BackgroundProgram&) = delete;
    BackgroundProgram& operator=(const BackgroundProgram&) = delete;

    // Its process id.
    int pid() const { return pid_; }
    // True once the program has ended; never blocks.
    bool finished();
    // Its exit status (128 + signal when killed); blocks until it has ended.
    int wait();
    // Sends it `signal`; never blocks.
    void signal(int signal);
    // Ends it and reaps it.
    void stop();

  private:
    void reap(int options);

    int pid_ = 0;
    int stopSignal_;
    int status_ = 0;
    bool done_ = false;
};

// Whether `server`, a Wine server just started, listens for programs within ten seconds: false
// when it ended first. A Wine program started before it listens starts a server of its own, for
// which this one then leaves.
bool wineServerListens(BackgroundProgram& server);

// A unique lab prefix for this process: "fl" and the process id.
std::string labPrefixForThisProcess();

// The test network of a test program, under labPrefixForThisProcess(), with `extras` for
// "netlab.sh up" ({"crawl", table_agent} for the crawl's network, {"dual"} for the dual-stack
// one); when it cannot be built here, the program ends as skipped (kSkipExitCode, the reason on
// standard error).
std::unique_ptr<TestNetwork> labOrSkip(const std::vector<std::string>& extras = {});

// Datagrams that the kernel dropped on this process's IPv4 UDP sockets, for a full buffer most
// often: lost before the program could see them.
long udpDropsOfThisProcess();

// The local UDP ports of the IPv4 sockets that this process holds, in no particular order.
std::vector<int> boundUdpPortsOfThisProcess();
