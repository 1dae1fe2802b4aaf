/*
 * Builds and ends the test network by running netlab.sh, reads the lab.tsv table it leaves into
 * LabHost records, and runs helper programs either to their end or in the background. run spawns
 * with posix_spawnp: standard output comes through a pipe that is drained before the wait, and
 * standard error through a memory file that is read after it. BackgroundProgram keeps the status
 * once it has reaped the child, so finished, wait, signal and stop may come in any order and the
 * child is reaped at most once. The /proc helpers match the socket inodes behind a process's
 * descriptors against the kernel's UDP and Unix socket tables.
 */
#include "tests/e2e/test_network.h"

#include <fcntl.h>
#include <sched.h>
#include <signal.h>
#include <spawn.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <thread>

extern char** environ;

namespace {

const char* const kNetlabScript = FERLUNE_NETLAB_SCRIPT;
// The exit status by which "netlab.sh up" says the network cannot be built here; the constructor
// turns it into LabUnavailable.
constexpr int kNetlabUnavailable = 77;

// Turns each pair of hex digits into one byte, so "4142" gives "AB"; "-" gives no bytes, and an
// odd last digit is dropped.
std::string fromHex(const std::string& hex) {
    std::string octets;
    if (hex == "-") {
        return octets;
    }
    // i + 1 < size admits only whole pairs: for "414" the loop stops after "41".
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2) {
        octets.push_back(static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16)));
    }
    return octets;
}

// A column that lab.tsv fills with "-" when the host has no such value.
std::string optional(const std::string& field) {
    return field == "-" ? std::string() : field;
}

// An unknown word throws, and the constructor then takes the network down again.
LabHost::Role roleOf(const std::string& text) {
    static const std::map<std::string, LabHost::Role> roles{
        {"manager", LabHost::Role::Manager}, {"router", LabHost::Role::Router},
        {"agent", LabHost::Role::Agent},     {"noise", LabHost::Role::Noise},
        {"swarm", LabHost::Role::Swarm},
    };
    const auto found = roles.find(text);
    if (found == roles.end()) {
        throw std::runtime_error("unknown role in lab.tsv: " + text);
    }
    return found->second;
}

// Both "none" and "-" read as Reach::None.
LabHost::Reach reachOf(const std::string& text) {
    static const std::map<std::string, LabHost::Reach> reaches{
        {"lan", LabHost::Reach::Lan},        {"routed", LabHost::Reach::Routed},
        {"lan2", LabHost::Reach::SecondLan}, {"v3only", LabHost::Reach::V3Only},
        {"none", LabHost::Reach::None},      {"-", LabHost::Reach::None},
    };
    const auto found = reaches.find(text);
    if (found == reaches.end()) {
        throw std::runtime_error("unknown reach in lab.tsv: " + text);
    }
    return found->second;
}

// Skips empty and '#' lines and needs exactly 11 tab-separated columns per host line. A trailing
// empty column yields no field from getline, so such a line is rejected.
std::vector<LabHost> readTable(const std::string& path) {
    std::ifstream in(path);
    if (!in) {
        throw std::runtime_error("cannot read " + path);
    }
    std::vector<LabHost> hosts;
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') {
            continue;
        }
        std::vector<std::string> fields;
        std::stringstream columns(line);
        for (std::string field; std::getline(columns, field, '\t');) {
            fields.push_back(field);
        }
        if (fields.size() != 11) {
            throw std::runtime_error("bad line in " + path + ": " + line);
        }
        // Column order: role, name, netns, address, mac, community, reach, description (hex),
        // engineId (hex), address6, linkLocal6. Community keeps its "-", while the address columns
        // turn "-" into empty.
        hosts.push_back({roleOf(fields[0]), fields[1], fields[2], optional(fields[3]),
                         optional(fields[9]), optional(fields[10]), fields[4], fields[5],
                         reachOf(fields[6]), fromHex(fields[7]), fromHex(fields[8])});
    }
    return hosts;
}

// Reads until end of file, retrying on EINTR; any other read error stops it with what was read so
// far kept.
void readToEnd(int fd, std::string& into) {
    char buffer[4096];
    for (ssize_t n; (n = read(fd, buffer, sizeof buffer)) != 0;) {
        if (n > 0) {
            into.append(buffer, static_cast<std::size_t>(n));
        } else if (errno != EINTR) {
            break;
        }
    }
}

// Drops trailing newlines and spaces, so "/tmp/lab\n" becomes "/tmp/lab".
std::string trimmed(std::string text) {
    while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) {
        text.pop_back();
    }
    return text;
}

}  // namespace

TestNetwork::TestNetwork(const std::string& prefix, const std::vector<std::string>& extras)
    : prefix_(prefix) {
    // The extras follow the prefix, as in {"netlab.sh", "up", "fl42", "dual"}.
    std::vector<std::string> up{kNetlabScript, "up", prefix_};
    up.insert(up.end(), extras.begin(), extras.end());
    // The watchdog left by netlab.sh cleans up after this process if it dies first.
    setenv("NETLAB_OWNER_PID", std::to_string(getpid()).c_str(), 1);
    std::string folder;
    // The script's standard output is the folder that holds lab.tsv.
    const int status = run(up, &folder);
    // Removed at once so that programs started later do not inherit it.
    unsetenv("NETLAB_OWNER_PID");
    if (status == kNetlabUnavailable) {
        throw LabUnavailable("the test network cannot be built here (see netlab.sh's message)");
    }
    if (status != 0) {
        throw std::runtime_error("netlab.sh up " + prefix_ + " failed with status " +
                                 std::to_string(status));
    }
    try {
        hosts_ = readTable(trimmed(folder) + "/lab.tsv");
    } catch (...) {
        // A constructor that throws runs no destructor, so the network is taken down here before
        // the error goes on.
        run({kNetlabScript, "down", prefix_});
        throw;
    }
}

TestNetwork::~TestNetwork() {
    // The status is ignored: a destructor has no way to report it.
    run({kNetlabScript, "down", prefix_});
}

void TestNetwork::restartAgent(const std::string& name, const std::string& description) const {
    std::vector<std::string> argv{kNetlabScript, "restart", prefix_, name};
    // Without a description the script gets no fourth argument at all, not an empty one.
    if (!description.empty()) {
        argv.push_back(description);
    }
    if (run(argv) != 0) {
        throw std::runtime_error("agent " + name + " did not start again");
    }
}

// A linear search that returns the first host with that name.
const LabHost& TestNetwork::host(const std::string& name) const {
    const auto found = std::find_if(hosts_.begin(), hosts_.end(),
                                    [&](const LabHost& h) { return h.name == name; });
    if (found == hosts_.end()) {
        throw std::out_of_range("no host " + name + " in the test network");
    }
    return *found;
}

// Copies, in the table's order, the agents of exactly one reach.
std::vector<LabHost> TestNetwork::agents(LabHost::Reach reach) const {
    std::vector<LabHost> found;
    std::copy_if(hosts_.begin(), hosts_.end(), std::back_inserter(found), [&](const LabHost& h) {
        return h.role == LabHost::Role::Agent && h.reach == reach;
    });
    return found;
}

void TestNetwork::enter(const std::string& netns) {
    const std::string path = "/run/netns/" + netns;
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        throw std::runtime_error("cannot open " + path + ": " + std::strerror(errno));
    }
    const int result = setns(fd, CLONE_NEWNET);
    // errno is saved before close, which may change it.
    const int error = errno;
    close(fd);
    if (result != 0) {
        throw std::runtime_error("cannot enter " + netns + ": " + std::strerror(error));
    }
}

// Each args entry points into an argv string, which outlives the spawn.
int TestNetwork::run(const std::vector<std::string>& argv, std::string* output,
                     std::string* errors) {
    std::vector<char*> args;
    for (const std::string& a : argv) {
        args.push_back(const_cast<char*>(a.c_str()));
    }
    args.push_back(nullptr);

    int pipeFds[2] = {-1, -1};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (output != nullptr) {
        // O_CLOEXEC keeps both pipe ends out of the child; the dup2 copy on standard output does
        // not carry the flag, so the child keeps only that.
        if (pipe2(pipeFds, O_CLOEXEC) != 0) {
            throw std::runtime_error(std::string("pipe: ") + std::strerror(errno));
        }
        posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDOUT_FILENO);
    }
    // A file rather than a second pipe: the program may fill either stream while the other is
    // being read.
    const int errorsFd = errors != nullptr ? memfd_create("stderr", MFD_CLOEXEC) : -1;
    if (errors != nullptr) {
        if (errorsFd < 0) {
            throw std::runtime_error(std::string("memfd_create: ") + std::strerror(errno));
        }
        posix_spawn_file_actions_adddup2(&actions, errorsFd, STDERR_FILENO);
    }
    pid_t pid = 0;
    const int spawned = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (output != nullptr) {
        // The parent's write end must close first, or read would never see end of file.
        close(pipeFds[1]);
        if (spawned == 0) {
            // Output is read to its end before waitpid, so a child that fills the pipe is not left
            // blocked while the parent waits.
            readToEnd(pipeFds[0], *output);
        }
        close(pipeFds[0]);
    }
    // The pipe is already closed at this point, so only the memory file is left to close.
    if (spawned != 0) {
        if (errorsFd >= 0) {
            close(errorsFd);
        }
        throw std::runtime_error("cannot run " + argv[0] + ": " + std::strerror(spawned));
    }
    int status = 0;
    // waitpid is retried when a signal interrupts it.
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (errorsFd >= 0) {
        // The child's writes moved the shared file offset to the end, so it is rewound before
        // reading.
        lseek(errorsFd, 0, SEEK_SET);
        readToEnd(errorsFd, *errors);
        close(errorsFd);
    }
    // A killed child is reported in the shell's way: SIGKILL (9) gives 137.
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

BackgroundProgram::BackgroundProgram(const std::vector<std::string>& argv,
                                     const std::string& stderrFile, int stopSignal)
    : stopSignal_(stopSignal) {
    std::vector<char*> args;
    for (const std::string& a : argv) {
        args.push_back(const_cast<char*>(a.c_str()));
    }
    args.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The file is opened in the child and truncated, so each program starts it afresh.
    if (!stderrFile.empty()) {
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, stderrFile.c_str(),
                                         O_WRONLY | O_CREAT | O_TRUNC, 0644);
    }
    pid_t pid = 0;
    const int spawned = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // When the spawn fails the constructor throws, so no destructor tries to stop a pid of 0.
    if (spawned != 0) {
        throw std::runtime_error("cannot run " + argv[0] + ": " + std::strerror(spawned));
    }
    pid_ = pid;
}

BackgroundProgram::~BackgroundProgram() {
    stop();
}

// With WNOHANG, waitpid returns 0 while the child runs, leaving done_ false and status_ 0. Only a
// result equal to pid_ records the status, and done_ stops any second waitpid.
void BackgroundProgram::reap(int options) {
    if (done_) {
        return;
    }
    int status = 0;
    pid_t result = 0;
    while ((result = waitpid(pid_, &status, options)) < 0 && errno == EINTR) {
    }
    if (result == pid_) {
        done_ = true;
        status_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
}

bool BackgroundProgram::finished() {
    reap(WNOHANG);
    return done_;
}

int BackgroundProgram::wait() {
    reap(0);
    return status_;
}

// Checks first that the child is not yet reaped, so a freed process id is never signalled.
void BackgroundProgram::signal(int signal) {
    if (!finished()) {
        kill(pid_, signal);
    }
}

// Blocks until the child ends, so a program that ignores stopSignal_ holds the destructor.
void BackgroundProgram::stop() {
    if (!finished()) {
        kill(pid_, stopSignal_);
        reap(0);
    }
}

// Process 4321 gives "fl4321".
std::string labPrefixForThisProcess() {
    return "fl" + std::to_string(getpid());
}

// Only LabUnavailable leads to a skip; any other error from the constructor propagates. std::exit
// runs no destructors of locals.
std::unique_ptr<TestNetwork> labOrSkip(const std::vector<std::string>& extras) {
    try {
        return std::make_unique<TestNetwork>(labPrefixForThisProcess(), extras);
    } catch (const LabUnavailable& e) {
        std::fprintf(stderr, "SKIP: %s\n", e.what());
        std::exit(kSkipExitCode);
    }
}

namespace {

// The port comes from the local address column and drops from the table's last column.
struct UdpSocket {
    int port = 0;
    long drops = 0;
};

// The inodes of the sockets that a process ("self" or its id) holds.
std::set<unsigned long> socketInodesOf(const std::string& process) {
    std::set<unsigned long> inodes;
    std::error_code error;
    for (const auto& entry :
         std::filesystem::directory_iterator("/proc/" + process + "/fd", error)) {
        const std::string target = std::filesystem::read_symlink(entry.path(), error).string();
        unsigned long inode = 0;
        if (!error && std::sscanf(target.c_str(), "socket:[%lu]", &inode) == 1) {
            inodes.insert(inode);
        }
    }
    return inodes;
}

// /proc/self/net/udp lists every IPv4 UDP socket of the namespace, so only the rows whose inode
// this process holds are kept.
std::vector<UdpSocket> udpSocketsOfThisProcess() {
    const std::set<unsigned long> inodes = socketInodesOf("self");
    std::vector<UdpSocket> sockets;
    std::ifstream table("/proc/self/net/udp");
    std::string line;
    std::getline(table, line);  // header
    while (std::getline(table, line)) {
        // sl local rem st tx:rx tr:when retrnsmt uid timeout inode ref pointer drops
        std::istringstream fields(line);
        std::string slot, local, remote, state, queues, timer, retransmits, uid, timeout, ref,
            pointer;
        unsigned long inode = 0;
        long drops = 0;
        fields >> slot >> local >> remote >> state >> queues >> timer >> retransmits >> uid >>
            timeout >> inode >> ref >> pointer >> drops;
        if (inodes.count(inode) != 0) {
            // The local column is hex address:port, so "0100007F:0035" gives port 53.
            sockets.push_back({std::stoi(local.substr(local.find(':') + 1), nullptr, 16), drops});
        }
    }
    return sockets;
}

}  // namespace

std::vector<int> boundUdpPortsOfThisProcess() {
    std::vector<int> ports;
    for (const UdpSocket& s : udpSocketsOfThisProcess()) {
        ports.push_back(s.port);
    }
    return ports;
}

// Sums the drops column over this process's sockets; each call reads the table again.
long udpDropsOfThisProcess() {
    long drops = 0;
    for (const UdpSocket& s : udpSocketsOfThisProcess()) {
        drops += s.drops;
    }
    return drops;
}

// Polls every 50 ms up to 200 times, about ten seconds, and gives up early once the server has
// ended. A match needs a listening row whose path column reads exactly "socket" and whose inode
// the server holds.
bool wineServerListens(BackgroundProgram& server) {
    // A listening socket has __SO_ACCEPTCON among its flags.
    constexpr unsigned long kListening = 0x10000;
    const std::string process = std::to_string(server.pid());
    for (int tries = 0; tries < 200 && !server.finished(); ++tries) {
        const std::set<unsigned long> inodes = socketInodesOf(process);
        std::ifstream table("/proc/" + process + "/net/unix");
        std::string line;
        std::getline(table, line);  // header
        while (std::getline(table, line)) {
            // Num RefCount Protocol Flags Type St Inode Path
            std::istringstream fields(line);
            std::string slot, references, protocol, type, state, path;
            unsigned long flags = 0, inode = 0;
            // Only the Flags column is hex; std::dec restores decimal for the inode.
            fields >> slot >> references >> protocol >> std::hex >> flags >> std::dec >> type >>
                state >> inode >> path;
            if ((flags & kListening) != 0 && path == "socket" && inodes.count(inode) != 0) {
                return true;
            }
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
}
