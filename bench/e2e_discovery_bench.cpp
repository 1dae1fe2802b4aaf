// Discovery from end to end on a private test network of namespaces (tests/e2e/netlab.sh):
//  1. a swarm of 1,000 agents (one responder owning 1,000 addresses) answering one broadcast
//     within a few milliseconds: how many rows get listed, with a MAC, and how fast; and how
//     many neighbour entries the kernel refused meanwhile, its one table for all namespaces
//     being full (a MAC cannot be found then);
//  2. time from the click to the last of 50 real agents listed, with a cold and a warm neighbour
//     table, beside two other scanners when they are installed (onesixtyone, nmap).
// Needs root; exits 77 where the network cannot be built. Prints figures, asserts nothing.
#include <QAbstractItemModel>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "app/application.h"
#include "app/main_window.h"
#include "app/result_model.h"
#include "app/widgets/adv_edit.h"
#include "app/widgets/adv_glow_button.h"
#include "bench/benchmark_network.h"
#include "bench/neighbour_table_stats.h"
#include "tests/e2e/test_network.h"

namespace {

constexpr int kExtraAgents = 44;  // beside the lab's six that answer a broadcast: 50 in all
constexpr int kSwarmSize = 1000;
constexpr int kRuns = 5;
constexpr int kAgentsTimeoutMs = 15000;
// The swarm's rows are counted once none has come for this long.
constexpr int kQuietMs = 2000;
constexpr int kSwarmTimeoutMs = 60000;
constexpr const char* kResponder = FERLUNE_SWARM_RESPONDER;

void runEventLoopUntil(const std::function<bool()>& done, int timeoutMs) {
    QEventLoop loop;
    QTimer check;
    QObject::connect(&check, &QTimer::timeout, &loop, [&] {
        if (done()) {
            loop.quit();
        }
    });
    check.start(1);
    QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
    if (!done()) {
        loop.exec();
    }
}

// Clicks detect with `address` and times every row from the click on.
struct Detection {
    std::vector<double> rowMs;  // arrival of each row, in milliseconds after the click
    long drops = 0;             // datagrams the kernel dropped on the program's socket meanwhile
};

Detection detect(TFichePrincipale& window, const QString& address,
                 const std::function<bool(const Detection&)>& done, int timeoutMs) {
    Detection d;
    QElapsedTimer clock;
    const QMetaObject::Connection counting =
        QObject::connect(window.ListItems, &QAbstractItemModel::rowsInserted,
                         [&](const QModelIndex&, int first, int last) {
                             for (int i = first; i <= last; ++i) {
                                 d.rowMs.push_back(static_cast<double>(clock.nsecsElapsed()) / 1e6);
                             }
                         });
    const long dropsBefore = udpDropsOfThisProcess();
    window.EBroadcast->setText(address);
    clock.start();
    window.btnDetecter->click();
    runEventLoopUntil([&] { return done(d); }, timeoutMs);
    QObject::disconnect(counting);
    d.drops = udpDropsOfThisProcess() - dropsBefore;
    return d;
}

void flushNeighbours(const TestNetwork& lab) {
    TestNetwork::run({"ip", "-n", lab.netns("mgr"), "neigh", "flush", "all"});
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

std::vector<std::string> answeringAddresses(const TestNetwork& lab) {
    std::vector<std::string> addresses;
    for (const LabHost& a : lab.agents(LabHost::Reach::Lan)) {
        addresses.push_back(a.address);
    }
    return addresses;
}

void benchFiftyAgents(const TestNetwork& lab, TFichePrincipale& window) {
    const std::size_t agents = answeringAddresses(lab).size();
    std::printf("== %zu real agents, click to last row listed (%d runs)\n", agents, kRuns);
    for (const bool cold : {true, false}) {
        std::vector<double> last;
        for (int run = 0; run < kRuns; ++run) {
            if (cold) {
                flushNeighbours(lab);
            }
            const Detection d = detect(
                window, "255.255.255.255",
                [&](const Detection& x) { return x.rowMs.size() >= agents; }, kAgentsTimeoutMs);
            if (d.rowMs.size() < agents) {
                std::printf("   run %d: only %zu rows\n", run, d.rowMs.size());
                continue;
            }
            last.push_back(d.rowMs.back());
        }
        if (!last.empty()) {
            std::printf("   %s neighbour table: median %.2f ms, min %.2f, max %.2f\n",
                        cold ? "cold" : "warm", median(last),
                        *std::min_element(last.begin(), last.end()),
                        *std::max_element(last.begin(), last.end()));
        }
    }
}

bool installed(const char* program) {
    return TestNetwork::run({"sh", "-c", std::string("command -v ") + program + " >/dev/null"}) ==
           0;
}

// Runs `argv` in this process's namespace (the manager's) and prints its wall time and how many
// of the agents its output names.
void benchOther(const char* name, const char* package, const std::vector<std::string>& argv,
                const std::vector<std::string>& addresses) {
    if (!installed(argv.front().c_str())) {
        std::printf("   %s: not installed (Debian package %s)\n", name, package);
        return;
    }
    std::string output;
    const auto start = std::chrono::steady_clock::now();
    const int status = TestNetwork::run(argv, &output);
    const std::chrono::duration<double, std::milli> took = std::chrono::steady_clock::now() - start;
    const auto found = std::count_if(addresses.begin(), addresses.end(), [&](const std::string& a) {
        return output.find(a + " ") != std::string::npos ||
               output.find(a + "\n") != std::string::npos ||
               output.find(a + ")") != std::string::npos;
    });
    std::printf("   %s: %.0f ms for %ld of %zu agents (exit status %d)\n", name, took.count(),
                static_cast<long>(found), addresses.size(), status);
}

void benchOthers(const TestNetwork& lab) {
    const std::vector<std::string> addresses = answeringAddresses(lab);
    const std::string folder = std::string(std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "/tmp");
    const std::string hosts = folder + "/" + lab.prefix() + "-hosts.txt";
    const std::string communities = folder + "/" + lab.prefix() + "-communities.txt";
    {
        std::ofstream h(hosts), c(communities);
        for (const std::string& a : addresses) {
            h << a << "\n";
        }
        c << "merlak\n";
    }
    std::printf("== the same agents, other scanners (unicast to each address, wall time)\n");
    flushNeighbours(lab);
    benchOther("onesixtyone", "onesixtyone",
               {"onesixtyone", "-c", communities, "-i", hosts, "-w", "0"}, addresses);
    flushNeighbours(lab);
    benchOther("nmap", "nmap",
               {"nmap", "-n", "-Pn", "-sU", "-p", "161", "--script", "snmp-sysdescr",
                "--script-args", "snmpcommunity=merlak", "-iL", hosts},
               addresses);
    std::remove(hosts.c_str());
    std::remove(communities.c_str());
}

void benchSwarm(const TestNetwork& lab, TFichePrincipale& window, NeighbourTableStats& table) {
    std::printf("== swarm of %d agents answering one broadcast\n", kSwarmSize);
    BackgroundProgram responder(
        {"ip", "netns", "exec", lab.netns("sm"), kResponder, "--requests", "1", "--seconds", "60"});
    // The responder binds at once; give it a moment before the request goes out.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    flushNeighbours(lab);
    std::size_t seen = 0;
    QElapsedTimer quiet;
    quiet.start();
    const long fullsBefore = table.read().fulls;
    const Detection d = detect(
        window, "255.255.255.255",
        [&](const Detection& x) {
            if (x.rowMs.size() != seen) {
                seen = x.rowMs.size();
                quiet.restart();
            }
            return quiet.elapsed() > kQuietMs;
        },
        kSwarmTimeoutMs);
    responder.wait();
    std::size_t swarmRows = 0, withMac = 0;
    for (const TResultRow& r : window.ListItems->Rows()) {
        if (r.Address.startsWith("198.18.4.") || r.Address.startsWith("198.18.5.") ||
            r.Address.startsWith("198.18.6.") || r.Address.startsWith("198.18.7.")) {
            ++swarmRows;
            withMac += r.Mac.isEmpty() ? 0 : 1;
        }
    }
    std::printf(
        "   %zu of %d swarm members listed, %zu with a MAC; first row %.1f ms, last row %.1f ms"
        " after the click; %ld datagrams dropped by the kernel\n",
        swarmRows, kSwarmSize, withMac, d.rowMs.empty() ? 0.0 : d.rowMs.front(),
        d.rowMs.empty() ? 0.0 : d.rowMs.back(), d.drops);
    std::printf(
        "   %ld neighbour entries refused meanwhile, the kernel's table being full (%ld"
        " entries at most, for all namespaces together)\n",
        table.read().fulls - fullsBefore, table.cap());
}

}  // namespace

int main(int argc, char** argv) {
    const std::unique_ptr<TestNetwork> lab = benchmarkNetwork(kExtraAgents, kSwarmSize);
    if (!lab) {
        return kSkipExitCode;
    }
    NeighbourTableStats neighbourTable;
    TestNetwork::enter(lab->netns("mgr"));
    qputenv("QT_QPA_PLATFORM", "offscreen");
    TApplication application(argc, argv);
    auto window = std::make_unique<TFichePrincipale>();
    window->show();

    // The swarm first, while the kernel's neighbour table, shared by every namespace and capped
    // at 1,024 entries by default, holds little else; its entries go right after.
    benchSwarm(*lab, *window, neighbourTable);
    flushNeighbours(*lab);
    benchFiftyAgents(*lab, *window);
    benchOthers(*lab);
    window.reset();
    return 0;
}
