// ferlune-scan: the window's discovery without a window, for scripts and servers.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <iostream>
#include <optional>
#include <set>
#include <thread>
#include <vector>

#include "discovery/text_match.h"
#include "discovery/ui_language.h"
#include "discovery/utf8.h"
#include "scan/command_line.h"
#include "scan/listing.h"
#include "scan/local_interfaces.h"
#include "scan/record_output.h"
#include "scan/round_output.h"
#include "scan/scan_engine.h"
#include "scan/scan_listings.h"
#include "scan/scan_options.h"
#include "scan/scan_planning.h"
#include "scan/scan_texts.h"
#include "scan/socket_error_text.h"
#include "scan/standard_streams.h"
#include "scan/state_file.h"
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
// other formats sorted by address at the end, also when a termination signal stopped the scan;
// with --output into that file instead. With a state file, what changed since the run before.
// Errors and progress go to standard error; the progress line goes before anything else is
// written, and at every exit.
class TScanPrinter : public TScanEvents {
  public:
    TScanPrinter(const TScanOptions& options, const TStateFile* state, bool french)
        : FOptions(options),
          FState(state),
          FRounds(options, state, french),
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
        if (Streamed() && FOptions.WatchSeconds == 0) {
            ClearProgress();
            std::cout << JsonLine(agent) << std::endl;
        } else {
            FAgents.push_back(agent);
        }
    }

    // A watch meets the same cause round after round: said the first time only.
    void SendFailed(const TSendFailure& failure) override {
        if (!FSendFailureCauses.insert(failure.Code).second) {
            return;
        }
        const TScanTexts& texts = ScanTexts(FFrench);
        Fail(failure.Code == 0 ? FillIn(texts.RequestTooLong, {failure.Ip})
                               : FillIn(texts.SendFailed, {failure.Ip, failure.SystemText}));
    }

    // A reader that went away ends the run at once: nothing written later could reach it. A
    // watch ends its round first.
    bool StopRequested() override {
        return (TerminationSignal() != 0 && FOptions.WatchSeconds == 0) || !std::cout;
    }

    // The end of a watch's round: what it found is published, and the next round starts afresh.
    void EndRound() {
        ClearProgress();
        try {
            FRounds.Publish(SortedByAddress(FAgents));
        } catch (const EFileError& e) {
            Fail(e.Message());
        }
        FAgents.clear();
    }

    // The exit status of a watch: 0 once a signal ended it, 2 when it failed.
    int CloseWatch() {
        ClearProgress();
        return Flushed(FFrench) && !FFailed ? kAgentsListedExit : kErrorExit;
    }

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
        try {
            if (std::cout) {
                Publish(sorted);
            }
        } catch (const EFileError& e) {
            Fail(e.Message());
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
    // JSON Lines go out as each agent is known, where nothing waits for the whole round.
    bool Streamed() const {
        return FOptions.Format == TOutputFormat::Json && FState == nullptr &&
               FOptions.OutputPath.empty();
    }

    void Publish(const std::vector<TAgentRecord>& sorted) {
        // A round cut short says nothing of the agents it did not reach: the state stays, and
        // what was found goes to standard output, unless it went there as it came.
        if (TerminationSignal() != 0 || Streamed()) {
            if (!Streamed()) {
                std::cout << ListingText(sorted, FOptions.Format, FFrench);
            }
            return;
        }
        FRounds.Publish(sorted);
    }

    void ClearProgress() {
        if (FProgressShown) {
            std::cerr << ProgressLineClearing() << std::flush;
            FProgressShown = false;
        }
    }

    const TScanOptions& FOptions;
    const TStateFile* FState;
    TRoundOutput FRounds;
    std::u16string FFilter;
    bool FFrench;
    bool FProgress;
    bool FProgressShown = false;
    bool FFailed = false;
    std::size_t FListed = 0;
    std::vector<TAgentRecord> FAgents;
    std::set<int> FSendFailureCauses;
};

void PrintDryRun(const TScanPlan& plan) {
    for (const TPlannedRequest& request : PlanRequests(plan)) {
        std::cout << request.Destination << (request.Via.empty() ? "" : " via " + request.Via)
                  << " " << request.Kind << " " << LowerHex(request.Octets) << "\n";
    }
}

// One round of the plan; false when the scan's sockets failed it, which the printer then says.
bool RoundRan(const TScanPlan& plan, TScanPrinter& printer, TScanListings& listings, bool french) {
    try {
        RunScan(plan, printer, listings);
        return true;
    } catch (const EIdSocketError& e) {
        printer.Fail(NetworkFailure(e.LastError(), french));
    } catch (const EIdCouldNotBindSocket& e) {
        printer.Fail(NetworkFailure(e.LastError(), french));
    }
    return false;
}

// Rounds of the plan, one every `seconds` from the start of the one before (at once after a
// longer round), until a termination signal: the round under way ends first.
int Watch(const TScanPlan& plan, int seconds, TScanPrinter& printer, bool french) {
    constexpr auto kSignalPoll = std::chrono::milliseconds(50);
    TScanListings listings;
    for (;;) {
        const auto next = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
        if (!RoundRan(plan, printer, listings, french)) {
            return kErrorExit;
        }
        printer.EndRound();
        // Short naps, so that a signal is seen soon, the last one up to the next round's start.
        for (auto now = std::chrono::steady_clock::now();
             TerminationSignal() == 0 && std::cout && now < next;
             now = std::chrono::steady_clock::now()) {
            std::this_thread::sleep_for(
                std::min<std::chrono::steady_clock::duration>(kSignalPoll, next - now));
        }
        if (TerminationSignal() != 0 || !std::cout) {
            return printer.CloseWatch();
        }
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
    std::optional<TStateFile> state;
    if (!options.StatePath.empty()) {
        state.emplace(options.StatePath, french);
    }
    CatchTerminationSignals();
    TScanPrinter printer(options, state ? &*state : nullptr, french);
    if (options.WatchSeconds > 0) {
        return Watch(plan, options.WatchSeconds, printer, french);
    }
    TScanListings listings;
    return RoundRan(plan, printer, listings, french) ? printer.Close() : kErrorExit;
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
