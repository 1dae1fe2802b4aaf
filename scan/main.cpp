// ferlune-scan: the window's discovery without a window, for scripts and servers.
#include <chrono>
#include <cstdio>
#include <iostream>
#include <vector>

#include "discovery/text_match.h"
#include "discovery/ui_language.h"
#include "discovery/utf8.h"
#include "scan/command_line.h"
#include "scan/dot_output.h"
#include "scan/local_interfaces.h"
#include "scan/record_output.h"
#include "scan/scan_engine.h"
#include "scan/scan_options.h"
#include "scan/scan_planning.h"
#include "scan/scan_texts.h"
#include "scan/socket_error_text.h"
#include "scan/standard_streams.h"
#include "scan/target_list.h"
#include "scan/terminal_text.h"
#include "scan/termination_signals.h"
#include "snmp/hex_text.h"
#include "snmp/ip_address.h"
#include "transport/exception.h"
#include "transport/id_exception.h"

namespace {

constexpr int kAgentsListedExit = 0;
constexpr int kNoAgentExit = 1;
constexpr int kErrorExit = 2;
// A run that a signal stopped exits as the shells report a process the signal ended.
constexpr int kSignalExitBase = 128;

// One line, whatever line breaks or other controls the message holds.
void PrintError(const std::string& message) {
    std::cerr << kProgramName << ": " << TerminalText(message) << std::endl;
}

// A failure of the scan's sockets, in the system's words.
std::string NetworkFailure(int socketErrorCode, bool french) {
    return FillIn(ScanTexts(french).NetworkFailed, {SocketErrorSystemText(socketErrorCode)});
}

// Whether everything written to standard output reached it; says so when not.
bool Flushed(bool french) {
    std::cout.flush();
    if (!std::cout) {
        PrintError(ScanTexts(french).OutputFailed);
        return false;
    }
    return true;
}

// Prints the agents as the chosen format wants them: JSON Lines as soon as each is known, the
// table and CSV sorted by address at the end, also when a termination signal stopped the scan.
// Errors and progress go to standard error; the progress line goes before anything else is
// written, and at every exit.
class TScanPrinter : public TScanEvents {
  public:
    TScanPrinter(const TScanOptions& options, bool french)
        : FOptions(options),
          FFilter(Utf8ToUtf16(options.Filter)),
          FFrench(french),
          FProgress(StandardErrorIsTerminal()) {}
    ~TScanPrinter() override { ClearProgress(); }
    TScanPrinter(const TScanPrinter&) = delete;
    TScanPrinter& operator=(const TScanPrinter&) = delete;

    void AgentKnown(const TAgentRecord& agent) override {
        const std::u16string description = agent.Description ? agent.Description->Text : u"";
        if (!PassesFilter(FFilter, description)) {
            return;
        }
        ++FListed;
        if (FOptions.Format == TOutputFormat::Json) {
            ClearProgress();
            std::cout << JsonLine(agent) << std::endl;
        } else {
            FAgents.push_back(agent);
        }
    }

    void SendFailed(const TSendFailure& failure) override {
        const TScanTexts& texts = ScanTexts(FFrench);
        Fail(failure.Code == 0 ? FillIn(texts.RequestTooLong, {failure.Ip})
                               : FillIn(texts.SendFailed, {failure.Ip, failure.SystemText}));
    }

    // A reader that went away ends the run at once: nothing written later could reach it.
    bool StopRequested() override { return TerminationSignal() != 0 || !std::cout; }

    // Says why the run cannot go on or went wrong; the exit status of that.
    int Fail(const std::string& message) {
        ClearProgress();
        PrintError(message);
        FFailed = true;
        return kErrorExit;
    }

    void MacLookupFailed(const std::string& reason) override {
        ClearProgress();
        PrintError(FillIn(ScanTexts(FFrench).MacLookupFailed, {reason}));
    }

    void Progress(const TScanProgress& progress) override {
        if (!FProgress) {
            return;
        }
        char seconds[16];
        std::snprintf(seconds, sizeof seconds, "%.1f",
                      std::chrono::duration<double>(progress.Elapsed).count());
        std::cerr << '\r'
                  << TerminalText(FillIn(ScanTexts(FFrench).Progress,
                                         {std::to_string(progress.Sent),
                                          std::to_string(progress.Answered), seconds}))
                  << std::flush;
        FProgressShown = true;
    }

    // Writes what waited for the end; the exit status of the whole run.
    int Close() {
        ClearProgress();
        const std::vector<TAgentRecord> sorted = SortedByAddress(FAgents);
        // A reader that went away would not get them either.
        if (std::cout && FOptions.Format == TOutputFormat::Table && !sorted.empty()) {
            std::cout << TableText(sorted, FFrench);
        } else if (std::cout && FOptions.Format == TOutputFormat::Csv) {
            std::cout << CsvText(sorted, FFrench);
        } else if (std::cout && FOptions.Format == TOutputFormat::Dot) {
            std::cout << DotText(sorted);
        }
        if (!Flushed(FFrench)) {
            return kErrorExit;
        }
        if (const int signal = TerminationSignal(); signal != 0) {
            return kSignalExitBase + signal;
        }
        if (FFailed) {
            return kErrorExit;
        }
        return FListed > 0 ? kAgentsListedExit : kNoAgentExit;
    }

  private:
    void ClearProgress() {
        if (FProgressShown) {
            std::cerr << ProgressLineClearing() << std::flush;
            FProgressShown = false;
        }
    }

    const TScanOptions& FOptions;
    std::u16string FFilter;
    bool FFrench;
    bool FProgress;
    bool FProgressShown = false;
    bool FFailed = false;
    std::size_t FListed = 0;
    std::vector<TAgentRecord> FAgents;
};

void PrintDryRun(const TScanPlan& plan) {
    for (const TPlannedRequest& request : PlanRequests(plan)) {
        std::cout << request.Destination << (request.Via.empty() ? "" : " via " + request.Via)
                  << " " << request.Kind << " " << LowerHex(request.Octets) << "\n";
    }
}

int Scan(const TScanOptions& options, bool french) {
    const TLocalLinks links{LocalBroadcastInterfaces(), LocalIpv6Links()};
    TTargetRules rules{{}, links.Ipv6, options.Families};
    for (const TLocalInterface& link : links.Ipv4) {
        rules.LocalBroadcasts.push_back(link.Broadcast);
    }
    const TScanPlan plan = MakePlan(options, ExpandTargets(options.Targets, rules, french), links);
    if (options.DryRun) {
        PrintDryRun(plan);
        return Flushed(french) ? kAgentsListedExit : kErrorExit;
    }
    CatchTerminationSignals();
    TScanPrinter printer(options, french);
    try {
        RunScan(plan, printer);
    } catch (const EIdSocketError& e) {
        return printer.Fail(NetworkFailure(e.LastError(), french));
    } catch (const EIdCouldNotBindSocket& e) {
        return printer.Fail(NetworkFailure(e.LastError(), french));
    }
    return printer.Close();
}

}  // namespace

int main(int argc, char* argv[]) {
    PrepareStandardStreams();
    const bool french = IsFrenchLocale(UserLocaleAbbreviation());
    const std::vector<std::string> arguments = CommandLineArguments(argc, argv);
    std::vector<const char*> argumentTexts;
    for (const std::string& argument : arguments) {
        argumentTexts.push_back(argument.c_str());
    }
    const TParsedOptions parsed = ParseScanOptions(
        static_cast<int>(argumentTexts.size()), argumentTexts.data(), french, std::cout, std::cerr);
    if (!parsed.Options) {
        return parsed.ExitCode;
    }
    try {
        return Scan(*parsed.Options, french);
    } catch (const EException& e) {
        PrintError(e.Message());
    } catch (const std::exception& e) {
        PrintError(e.what());
    }
    return kErrorExit;
}
