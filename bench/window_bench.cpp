// Figures of the window: start-up to the window shown and peak memory, each beside a bare Qt
// window of the same size measured in the same run; then sorting and exporting 10,000 rows.
//
// Start-up runs this program again as a child per measure, on the offscreen platform, which
// prints the monotonic clock when the window paints for the first time and exits; the parent
// counts from just before it spawned the child and reads the child's peak resident size.
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QAction>
#include <QApplication>
#include <QEvent>
#include <QFileInfo>
#include <QLocale>
#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "app/application.h"
#include "app/main_window.h"
#include "app/result_model.h"
#include "app/save_dialog.h"
#include "bench/child_environment.h"

extern char** environ;

namespace {

// When this variable is set, main runs as a child; "bare" gives a plain widget and any other value
// gives the application's window.
constexpr char kChildVariable[] = "FERLUNE_WINDOW_BENCH_CHILD";
constexpr int kStartupRuns = 7;
constexpr int kRows = 10000;
constexpr int kSortRuns = 5;

using Clock = std::chrono::steady_clock;

// The child prints this value and the parent subtracts its own, so both sides read the same steady
// clock.
std::int64_t NowNs() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now().time_since_epoch())
        .count();
}

// Prints the time of the first paint of the watched window, then ends the loop.
class TFirstPaint : public QObject {
  public:
    // Acts only on the first Paint event. The flush pushes the time into the pipe at once, and the
    // queued quit lets the paint finish before the loop ends. Passing the event on leaves painting
    // untouched.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint && !FSeen) {
            FSeen = true;
            std::printf("%lld\n", static_cast<long long>(NowNs()));
            std::fflush(stdout);
            QMetaObject::invokeMethod(qApp, &QCoreApplication::quit, Qt::QueuedConnection);
        }
        return QObject::eventFilter(watched, event);
    }

  private:
    bool FSeen = false;
};

// firstPaint is declared before the application and window, so it outlives both while it is
// installed as their filter.
int RunChild(const std::string& kind, int argc, char** argv) {
    TFirstPaint firstPaint;
    if (kind == "bare") {
        QApplication application(argc, argv);
        QWidget window;
        window.resize(911, 286);
        window.installEventFilter(&firstPaint);
        window.show();
        return QApplication::exec();
    }
    TApplication application(argc, argv);
    TFichePrincipale window;
    window.installEventFilter(&firstPaint);
    window.show();
    return application.Run();
}

struct TStartup {
    double Ms;
    double PeakMiB;
};

// The child's stdout is the pipe's write end, and its read end is closed in the child. The start
// time is taken just before posix_spawn, so the spawn and the child's start-up are counted.
TStartup SpawnChild(const char* self, const std::string& kind) {
    TChildEnvironment environment(kChildVariable, kind);

    int pipeEnds[2];
    if (pipe(pipeEnds) != 0) {
        std::perror("pipe");
        std::exit(1);
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, pipeEnds[0]);
    char* childArgv[] = {const_cast<char*>(self), nullptr};

    const std::int64_t start = NowNs();
    pid_t child = 0;
    if (posix_spawn(&child, self, &actions, nullptr, childArgv, environment.Envp()) != 0) {
        std::perror("posix_spawn");
        std::exit(1);
    }
    posix_spawn_file_actions_destroy(&actions);
    // The parent closes its own write end so that read returns 0 once the child exits; otherwise
    // the loop would never end.
    close(pipeEnds[1]);
    std::string output;
    char buffer[256];
    for (ssize_t count; (count = read(pipeEnds[0], buffer, sizeof buffer)) > 0;) {
        output.append(buffer, static_cast<std::size_t>(count));
    }
    close(pipeEnds[0]);
    int status = 0;
    rusage usage{};
    wait4(child, &status, 0, &usage);
    // A signal, a nonzero exit or empty output aborts the whole benchmark.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || output.empty()) {
        std::fprintf(stderr, "the %s child failed (status %d)\n", kind.c_str(), status);
        std::exit(1);
    }
    const std::int64_t shown = std::stoll(output);
    // For example, 8,400,000,000 minus 8,250,000,000 ns gives 150 ms, and ru_maxrss is divided by
    // 1024 to give the MiB figure.
    return {static_cast<double>(shown - start) / 1e6, static_cast<double>(usage.ru_maxrss) / 1024};
}

// Returns the upper middle value; the callers pass 7 or 5 values, so this is the true median.
double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// All bare runs come first, then all application runs.
void MeasureStartup(const char* self) {
    std::printf("start-up to the window shown, offscreen, median of %d runs\n", kStartupRuns);
    for (const char* kind : {"bare", "ferlune"}) {
        std::vector<double> ms;
        std::vector<double> peak;
        for (int run = 0; run < kStartupRuns; ++run) {
            const TStartup figures = SpawnChild(self, kind);
            ms.push_back(figures.Ms);
            peak.push_back(figures.PeakMiB);
        }
        std::printf("  %-22s %8.1f ms   peak resident %6.1f MiB\n",
                    std::strcmp(kind, "bare") == 0 ? "bare Qt window" : "ferlune window",
                    Median(ms), Median(peak));
    }
}

std::vector<TResultRow> SampleRows() {
    // The fixed seed gives the same rows on every run, so figures compare across runs.
    std::mt19937 random(20240611);
    const char* words[] = {"Linux",  "Cisco",  "IOS",      "Software", "printer",
                           "switch", "HP",     "ProCurve", "Windows",  "router",
                           "5.10.0", "x86_64", "étage",    "_lab"};
    std::uniform_int_distribution<int> octet(0, 255);
    std::uniform_int_distribution<int> word(0, std::size(words) - 1);
    std::vector<TResultRow> rows;
    for (int i = 0; i < kRows; ++i) {
        TResultRow row;
        row.Address =
            QStringLiteral("10.%1.%2.%3").arg(octet(random)).arg(octet(random)).arg(octet(random));
        // 52 of the 256 octet values are multiples of 5, so about one row in five has no MAC; the
        // others get six uppercase hex pairs joined by hyphens.
        if (octet(random) % 5 != 0) {
            for (int group = 0; group < 6; ++group) {
                row.Mac += QStringLiteral("%1%2")
                               .arg(octet(random), 2, 16, QLatin1Char('0'))
                               .arg(group < 5 ? "-" : "")
                               .toUpper();
            }
        }
        // 2 + octet % 6 gives between 2 and 7 words, each followed by a space.
        for (int count = 2 + octet(random) % 6; count > 0; --count) {
            row.Description += QString::fromUtf8(words[word(random)]) + QLatin1Char(' ');
        }
        rows.push_back(row);
    }
    return rows;
}

// The list is refilled before each sort, so every timed sort starts from the same unsorted order.
void Fill(TFichePrincipale& window, const std::vector<TResultRow>& rows) {
    window.ListItems->Clear();
    for (const TResultRow& row : rows) {
        window.ListItems->Append(row);
    }
}

double ElapsedMs(Clock::time_point since) {
    return std::chrono::duration<double, std::milli>(Clock::now() - since).count();
}

void MeasureRows(int argc, char** argv) {
    // Set before TApplication is constructed, so the application starts on the offscreen platform.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    TApplication application(argc, argv);
    TFichePrincipale window;
    window.show();
    // Pending events are handled once after show, so the first layout and paint are not counted in
    // the first sort.
    QApplication::processEvents();
    const std::vector<TResultRow> rows = SampleRows();

    std::printf("%s rows, shown in the list, median of %d runs\n",
                QLocale(QLocale::English).toString(kRows).toLatin1().constData(), kSortRuns);
    // Labels indexed by column number; the loop reads TResultModel::ColumnCount entries from it.
    const char* columns[] = {"address", "MAC", "description"};
    for (int column = 0; column < TResultModel::ColumnCount; ++column) {
        std::vector<double> ms;
        for (int run = 0; run < kSortRuns; ++run) {
            Fill(window, rows);
            const auto start = Clock::now();
            window.ListView1ColumnClick(column);
            // Pending events are processed inside the timed span, so the view's response to the
            // sort is included.
            QApplication::processEvents();
            ms.push_back(ElapsedMs(start));
        }
        const std::string label = std::string("sort by ") + columns[column];
        std::printf("  %-22s %8.1f ms\n", label.c_str(), Median(ms));
    }

    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("bench.csv"));
    // The hook sets the dialog's file name to the temporary path and returns true, so each trigger
    // writes there with no user input.
    window.ExecuteSaveDialog = [&path](TSaveDialog& dialog) {
        dialog.FileName = path;
        return true;
    };
    std::vector<double> ms;
    for (int run = 0; run < kSortRuns; ++run) {
        const auto start = Clock::now();
        window.ExporterenCSV1->trigger();
        ms.push_back(ElapsedMs(start));
    }
    // The size is read after the last export and truncated to whole KiB.
    const std::string label = "export, " + std::to_string(QFileInfo(path).size() / 1024) + " KiB";
    std::printf("  %-22s %8.1f ms\n", label.c_str(), Median(ms));
}

}  // namespace

int main(int argc, char** argv) {
    if (const char* kind = std::getenv(kChildVariable)) {
        return RunChild(kind, argc, argv);
    }
    // /proc/self/exe is this program's own file, which SpawnChild runs again as the child.
    MeasureStartup("/proc/self/exe");
    MeasureRows(argc, argv);
    return 0;
}
