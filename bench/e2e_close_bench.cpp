// Time from a close request of the window to the end of the process, with the endpoint's
// listeners running. Two measures, each over several runs:
//
// 1. The ferlune executable itself, on a private X server (Xvfb, no TCP) inside a network
//    namespace of this bench where only loopback exists, so nothing it could send leaves it. Once
//    its window is mapped and it holds its bound UDP sockets and as many listener threads, the
//    bench sends the window the WM_DELETE_WINDOW message, which is what a window manager sends
//    when the user closes a window, and counts until it has reaped the process.
// 2. Offscreen, which has no window manager to ask: this program again as a child, in a network
//    namespace of its own, builds the window as the program does (application object, window,
//    show, event loop), waits as above, and on the parent's word calls close() from its event
//    loop, as the platform's close event would; it prints the monotonic clock just before. The
//    parent reads the clock again once it has reaped the child. Beside it, a bare Qt window
//    closed the same way.
//
// Each figure covers the close, the end of the event loop, the endpoint's deactivation
// (listeners woken and finished, sockets closed), the window's destruction and the process's
// exit. Needs root for the namespaces; exits 77 without it. Prints figures, asserts nothing.
#include <dirent.h>
#include <fcntl.h>
#include <net/if.h>
#include <poll.h>
#include <sched.h>
#include <spawn.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <QApplication>
#include <QSocketNotifier>
#include <QTimer>
#include <QWidget>
#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "app/application.h"
#include "app/main_window.h"
#include "bench/child_environment.h"

extern char** environ;

namespace {

constexpr char kChildVariable[] = "FERLUNE_CLOSE_BENCH_CHILD";
constexpr int kRuns = 9;
constexpr int kSkipExitCode = 77;
// Bounds a child that does not come up or does not answer; not a figure.
constexpr std::chrono::seconds kChildTimeout{20};
// The listener threads' names as the system cuts them: "IdUDPServer Listener #1" to 15 octets.
constexpr char kListenerThreadName[] = "IdUDPServer Lis";
constexpr const char* kFerlune = FERLUNE_EXECUTABLE;
constexpr char kXvfb[] = "/usr/bin/Xvfb";
// Display numbers tried for the private X server, the first free one taken.
constexpr int kFirstDisplay = 90;
constexpr int kLastDisplay = 189;

using Clock = std::chrono::steady_clock;

std::int64_t NowNs() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now().time_since_epoch())
        .count();
}

void Report(const std::string& line) {
    std::printf("%s\n", line.c_str());
    std::fflush(stdout);
}

bool BringLoopbackUp() {
    const int control = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    ifreq request{};
    std::strncpy(request.ifr_name, "lo", IFNAMSIZ - 1);
    const bool up = control >= 0 && ioctl(control, SIOCGIFFLAGS, &request) == 0 &&
                    (request.ifr_flags |= IFF_UP, ioctl(control, SIOCSIFFLAGS, &request) == 0);
    if (control >= 0) {
        close(control);
    }
    return up;
}

// Shows the window, says so once the loop runs, and on any octet from the parent prints the
// clock and closes the window.
int RunUntilAsked(QWidget& window, const std::function<int()>& loop) {
    window.show();
    QTimer::singleShot(0, [] { Report("shown"); });
    QSocketNotifier request(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&request, &QSocketNotifier::activated, [&] {
        char octet = 0;
        if (read(STDIN_FILENO, &octet, 1) != 1) {
            std::exit(1);
        }
        request.setEnabled(false);
        Report(std::to_string(NowNs()));
        window.close();
    });
    return loop();
}

// The child: a window in a namespace of its own, built and torn down as the program does.
int RunChild(const std::string& kind, int argc, char** argv) {
    if (unshare(CLONE_NEWNET) != 0 || !BringLoopbackUp()) {
        return kSkipExitCode;
    }
    if (kind == "bare") {
        QApplication application(argc, argv);
        QWidget window;
        window.resize(911, 286);
        return RunUntilAsked(window, [] { return QApplication::exec(); });
    }
    TApplication application(argc, argv);
    TFichePrincipale window;
    return RunUntilAsked(window, [&] { return application.Run(); });
}

// The local UDP sockets of the process `pid` holds: their inodes among its descriptors, found in
// its namespace's socket tables with a port.
int BoundUdpSockets(pid_t pid) {
    std::set<std::string> inodes;
    const std::string folder = "/proc/" + std::to_string(pid) + "/fd";
    if (DIR* fds = opendir(folder.c_str())) {
        while (const dirent* entry = readdir(fds)) {
            char target[64] = {};
            const std::string link = folder + "/" + entry->d_name;
            if (readlink(link.c_str(), target, sizeof target - 1) > 0 &&
                std::strncmp(target, "socket:[", 8) == 0) {
                inodes.insert(std::string(target + 8, std::strlen(target) - 9));
            }
        }
        closedir(fds);
    }
    int bound = 0;
    for (const char* table : {"udp", "udp6"}) {
        std::ifstream lines("/proc/" + std::to_string(pid) + "/net/" + table);
        std::string line;
        std::getline(lines, line);  // column names
        while (std::getline(lines, line)) {
            std::istringstream fields(line);
            std::string slot, local, remote, state, queues, timer, retransmits, uid, timeout, inode;
            fields >> slot >> local >> remote >> state >> queues >> timer >> retransmits >> uid >>
                timeout >> inode;
            const bool hasPort = local.size() > 5 && local.substr(local.size() - 5) != ":0000";
            if (hasPort && inodes.count(inode) != 0) {
                ++bound;
            }
        }
    }
    return bound;
}

int ListenerThreads(pid_t pid) {
    int count = 0;
    const std::string folder = "/proc/" + std::to_string(pid) + "/task";
    if (DIR* tasks = opendir(folder.c_str())) {
        while (const dirent* entry = readdir(tasks)) {
            std::ifstream comm(folder + "/" + entry->d_name + "/comm");
            std::string name;
            if (std::getline(comm, name) && name == kListenerThreadName) {
                ++count;
            }
        }
        closedir(tasks);
    }
    return count;
}

// One line from the child, or nothing when it has not written one within the time-out.
std::optional<std::string> ReadLine(int from) {
    std::string line;
    const auto deadline = Clock::now() + kChildTimeout;
    for (char c = 0; c != '\n';) {
        pollfd readable{from, POLLIN, 0};
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        if (left.count() <= 0 || poll(&readable, 1, static_cast<int>(left.count())) != 1 ||
            read(from, &c, 1) != 1) {
            return std::nullopt;
        }
        if (c != '\n') {
            line += c;
        }
    }
    return line;
}

struct TChild {
    pid_t Pid = 0;
    int Requests = -1;  // the child's standard input
    int Reports = -1;   // its standard output
};

TChild Spawn(const char* self, const std::string& kind) {
    TChildEnvironment environment(kChildVariable, kind);

    int requests[2], reports[2];
    if (pipe2(requests, O_CLOEXEC) != 0 || pipe2(reports, O_CLOEXEC) != 0) {
        std::perror("pipe2");
        std::exit(1);
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, requests[0], STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, reports[1], STDOUT_FILENO);
    char* childArgv[] = {const_cast<char*>(self), nullptr};
    TChild child;
    if (posix_spawn(&child.Pid, self, &actions, nullptr, childArgv, environment.Envp()) != 0) {
        std::perror("posix_spawn");
        std::exit(1);
    }
    posix_spawn_file_actions_destroy(&actions);
    close(requests[0]);
    close(reports[1]);
    child.Requests = requests[1];
    child.Reports = reports[0];
    return child;
}

enum class TOutcome { Measured, Skip, Failed };

struct TRun {
    TOutcome Outcome = TOutcome::Failed;
    double Ms = 0;
};

bool WaitForListeners(pid_t pid) {
    const auto deadline = Clock::now() + kChildTimeout;
    while (Clock::now() < deadline) {
        const int sockets = BoundUdpSockets(pid);
        if (sockets > 0 && ListenerThreads(pid) == sockets) {
            return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return false;
}

TRun CloseOnce(const char* self, const std::string& kind) {
    const TChild child = Spawn(self, kind);
    TRun run;
    const std::optional<std::string> shown = ReadLine(child.Reports);
    std::optional<std::string> closing;
    if (shown == "shown" && (kind == "bare" || WaitForListeners(child.Pid)) &&
        write(child.Requests, "c", 1) == 1) {
        closing = ReadLine(child.Reports);
    }
    if (!closing) {
        kill(child.Pid, SIGKILL);
    }
    int status = 0;
    waitpid(child.Pid, &status, 0);
    const std::int64_t ended = NowNs();
    close(child.Requests);
    close(child.Reports);
    if (WIFEXITED(status) && WEXITSTATUS(status) == kSkipExitCode) {
        run.Outcome = TOutcome::Skip;
    } else if (closing && WIFEXITED(status) && WEXITSTATUS(status) == 0) {
        run.Outcome = TOutcome::Measured;
        run.Ms = static_cast<double>(ended - std::stoll(*closing)) / 1e6;
    }
    return run;
}

int RunQuietly(const std::vector<std::string>& argv) {
    std::string command;
    for (const std::string& word : argv) {
        command += "'" + word + "' ";
    }
    return std::system((command + ">/dev/null 2>&1").c_str());
}

// A network namespace with loopback up, removed again by the destructor.
class TNamespace {
  public:
    TNamespace() : FName("ferlune-close-" + std::to_string(getpid())) {
        FMade = RunQuietly({"ip", "netns", "add", FName}) == 0 &&
                RunQuietly({"ip", "-n", FName, "link", "set", "lo", "up"}) == 0;
    }
    ~TNamespace() { RunQuietly({"ip", "netns", "del", FName}); }
    TNamespace(const TNamespace&) = delete;
    TNamespace& operator=(const TNamespace&) = delete;

    bool Made() const { return FMade; }

    // Starts `argv` inside the namespace with `environment`; its output goes nowhere. -1 when
    // no process could be made.
    pid_t Start(const std::vector<std::string>& argv,
                const std::vector<std::string>& environment) const {
        const pid_t pid = fork();
        if (pid != 0) {
            return pid < 0 ? -1 : pid;
        }
        const int space = open(("/run/netns/" + FName).c_str(), O_RDONLY | O_CLOEXEC);
        const int nowhere = open("/dev/null", O_RDWR | O_CLOEXEC);
        if (space < 0 || setns(space, CLONE_NEWNET) != 0 || nowhere < 0) {
            _exit(127);
        }
        dup2(nowhere, STDIN_FILENO);
        dup2(nowhere, STDOUT_FILENO);
        dup2(nowhere, STDERR_FILENO);
        std::vector<char*> args, envp;
        for (const std::string& word : argv) {
            args.push_back(const_cast<char*>(word.c_str()));
        }
        args.push_back(nullptr);
        for (const std::string& variable : environment) {
            envp.push_back(const_cast<char*>(variable.c_str()));
        }
        envp.push_back(nullptr);
        execve(args[0], args.data(), envp.data());
        _exit(127);
    }

  private:
    std::string FName;
    bool FMade = false;
};

void EndProcess(pid_t pid) {
    if (pid <= 0) {
        return;
    }
    kill(pid, SIGTERM);
    waitpid(pid, nullptr, 0);
}

// This process's connection to the private X server, and what it needs to close a window.
class TDisplay {
  public:
    explicit TDisplay(const std::string& name) {
        const auto deadline = Clock::now() + kChildTimeout;
        while (Clock::now() < deadline) {
            FConnection = xcb_connect(name.c_str(), nullptr);
            if (xcb_connection_has_error(FConnection) == 0) {
                FRoot = xcb_setup_roots_iterator(xcb_get_setup(FConnection)).data->root;
                FPidAtom = Atom("_NET_WM_PID");
                FProtocolsAtom = Atom("WM_PROTOCOLS");
                FDeleteAtom = Atom("WM_DELETE_WINDOW");
                return;
            }
            xcb_disconnect(FConnection);
            FConnection = nullptr;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }
    ~TDisplay() {
        if (FConnection != nullptr) {
            xcb_disconnect(FConnection);
        }
    }
    TDisplay(const TDisplay&) = delete;
    TDisplay& operator=(const TDisplay&) = delete;

    bool Connected() const { return FConnection != nullptr; }

    // The mapped top-level window of process `pid`, or none yet.
    std::optional<xcb_window_t> ShownWindowOf(pid_t pid) {
        xcb_query_tree_reply_t* tree =
            xcb_query_tree_reply(FConnection, xcb_query_tree(FConnection, FRoot), nullptr);
        if (tree == nullptr) {
            return std::nullopt;
        }
        std::optional<xcb_window_t> found;
        const xcb_window_t* children = xcb_query_tree_children(tree);
        for (int i = 0; i < xcb_query_tree_children_length(tree) && !found; ++i) {
            if (IsViewable(children[i]) && PidOf(children[i]) == pid) {
                found = children[i];
            }
        }
        std::free(tree);
        return found;
    }

    // What a window manager sends when the user closes the window.
    void RequestClose(xcb_window_t window) {
        xcb_client_message_event_t message{};
        message.response_type = XCB_CLIENT_MESSAGE;
        message.format = 32;
        message.window = window;
        message.type = FProtocolsAtom;
        message.data.data32[0] = FDeleteAtom;
        message.data.data32[1] = XCB_CURRENT_TIME;
        xcb_send_event(FConnection, 0, window, XCB_EVENT_MASK_NO_EVENT,
                       reinterpret_cast<const char*>(&message));
        xcb_flush(FConnection);
    }

  private:
    xcb_atom_t Atom(const char* name) {
        xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
            FConnection,
            xcb_intern_atom(FConnection, 0, static_cast<std::uint16_t>(std::strlen(name)), name),
            nullptr);
        const xcb_atom_t atom = reply != nullptr ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
        std::free(reply);
        return atom;
    }

    bool IsViewable(xcb_window_t window) {
        xcb_get_window_attributes_reply_t* attributes = xcb_get_window_attributes_reply(
            FConnection, xcb_get_window_attributes(FConnection, window), nullptr);
        const bool viewable =
            attributes != nullptr && attributes->map_state == XCB_MAP_STATE_VIEWABLE;
        std::free(attributes);
        return viewable;
    }

    std::int64_t PidOf(xcb_window_t window) {
        xcb_get_property_reply_t* property = xcb_get_property_reply(
            FConnection,
            xcb_get_property(FConnection, 0, window, FPidAtom, XCB_ATOM_CARDINAL, 0, 1), nullptr);
        std::int64_t pid = -1;
        if (property != nullptr && xcb_get_property_value_length(property) == 4) {
            pid = *static_cast<const std::uint32_t*>(xcb_get_property_value(property));
        }
        std::free(property);
        return pid;
    }

    xcb_connection_t* FConnection = nullptr;
    xcb_window_t FRoot = XCB_WINDOW_NONE;
    xcb_atom_t FPidAtom = XCB_ATOM_NONE;
    xcb_atom_t FProtocolsAtom = XCB_ATOM_NONE;
    xcb_atom_t FDeleteAtom = XCB_ATOM_NONE;
};

int FreeDisplayNumber() {
    for (int n = kFirstDisplay; n <= kLastDisplay; ++n) {
        const std::string number = std::to_string(n);
        if (access(("/tmp/.X11-unix/X" + number).c_str(), F_OK) != 0 &&
            access(("/tmp/.X" + number + "-lock").c_str(), F_OK) != 0) {
            return n;
        }
    }
    return -1;
}

TRun CloseExecutableOnce(const TNamespace& space, TDisplay& display, const std::string& name) {
    TRun run;
    const pid_t pid =
        space.Start({kFerlune}, {"DISPLAY=" + name, "QT_QPA_PLATFORM=xcb", "HOME=/tmp",
                                 "XDG_RUNTIME_DIR=/tmp", "LANG=C.UTF-8"});
    if (pid <= 0) {
        return run;
    }
    std::optional<xcb_window_t> window;
    const auto deadline = Clock::now() + kChildTimeout;
    while (!window && Clock::now() < deadline) {
        window = display.ShownWindowOf(pid);
        if (!window) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
    if (!window || !WaitForListeners(pid)) {
        EndProcess(pid);
        return run;
    }
    const std::int64_t requested = NowNs();
    display.RequestClose(*window);
    int status = 0;
    waitpid(pid, &status, 0);
    const std::int64_t ended = NowNs();
    if (WIFEXITED(status) && WEXITSTATUS(status) == 0) {
        run.Outcome = TOutcome::Measured;
        run.Ms = static_cast<double>(ended - requested) / 1e6;
    }
    return run;
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// Runs `once` kRuns times and prints the figures; false when the runs could not start at all.
bool Measure(const char* label, const std::function<TRun()>& once) {
    std::vector<double> ms;
    for (int i = 0; i < kRuns; ++i) {
        const TRun run = once();
        if (run.Outcome == TOutcome::Skip) {
            return false;
        }
        if (run.Outcome == TOutcome::Failed) {
            std::printf("   %s: run %d failed\n", label, i);
            continue;
        }
        ms.push_back(run.Ms);
    }
    if (!ms.empty()) {
        std::printf("   %s: median %.2f ms, min %.2f, max %.2f\n", label, Median(ms),
                    *std::min_element(ms.begin(), ms.end()),
                    *std::max_element(ms.begin(), ms.end()));
    }
    return true;
}

void MeasureExecutable() {
    const char* label = "ferlune executable on Xvfb, WM_DELETE_WINDOW";
    if (access(kXvfb, X_OK) != 0) {
        std::printf("   %s: not measured, %s is missing (Debian package xvfb)\n", label, kXvfb);
        return;
    }
    const int number = FreeDisplayNumber();
    const TNamespace space;
    if (!space.Made() || number < 0) {
        std::printf("   %s: not measured, no namespace or no free display\n", label);
        return;
    }
    const std::string name = ":" + std::to_string(number);
    const pid_t server =
        space.Start({kXvfb, name, "-nolisten", "tcp", "-screen", "0", "1280x800x24"}, {});
    {
        TDisplay display(name);
        if (display.Connected()) {
            Measure(label, [&] { return CloseExecutableOnce(space, display, name); });
        } else {
            std::printf("   %s: not measured, Xvfb did not start\n", label);
        }
    }
    EndProcess(server);
}

}  // namespace

int main(int argc, char** argv) {
    if (const char* kind = std::getenv(kChildVariable)) {
        return RunChild(kind, argc, argv);
    }
    if (geteuid() != 0) {
        std::fprintf(stderr, "SKIP: network namespaces need root\n");
        return kSkipExitCode;
    }
    std::printf("== close request to process exit, listeners running (%d runs each)\n", kRuns);
    MeasureExecutable();
    const struct {
        const char* kind;
        const char* label;
    } windows[] = {{"ferlune", "offscreen, discovery window, close() in its loop"},
                   {"bare", "offscreen, bare Qt window, close() in its loop"}};
    for (const auto& w : windows) {
        if (!Measure(w.label, [&] { return CloseOnce("/proc/self/exe", w.kind); })) {
            std::fprintf(stderr, "SKIP: no network namespace of its own for the child\n");
            return kSkipExitCode;
        }
    }
    return 0;
}
