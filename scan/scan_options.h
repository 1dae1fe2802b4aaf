#pragma once

#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "scan/address_block.h"
#include "scan/target_list.h"

inline constexpr char kProgramName[] = "ferlune-scan";

// Bounds and defaults of the numeric options.
inline constexpr int kDefaultRetries = 1;
inline constexpr int kMaxRetries = 10;
inline constexpr int kDefaultRate = 5000;
inline constexpr int kMinRate = 1;
inline constexpr int kMaxRate = 100000;
inline constexpr int kDefaultWaitMs = 1000;
inline constexpr int kMaxWaitMs = 60000;
inline constexpr int kDefaultDepth = 4;
inline constexpr int kMaxDepth = 16;
inline constexpr int kDefaultCrawlSweepPrefix = 24;
inline constexpr int kLargestCrawlSweepPrefix = 20;  // a /20: 4,094 addresses
inline constexpr int kDefaultGoneAfter = 2;
inline constexpr int kMaxGoneAfter = 100;
inline constexpr int kMaxWatchSeconds = 86400;  // a day

// The exit status of a command line that is not usable.
inline constexpr int kUsageErrorExit = 2;

enum class TOutputFormat { Table, Csv, Json, Dot, ServiceDiscovery };

struct TScanOptions {
    std::vector<std::string> Targets;      // as given; none given: {"255.255.255.255"}, or with -6
                                           // none, and Local
    std::vector<std::string> Communities;  // -c/--community, repeatable, each once;
                                           // default {"merlak"}
    int SnmpVersion = 0;                   // -v/--snmp-version 1|2c -> wire value 0 or 1
    bool V3 = false;                       // --v3
    bool Local = false;                    // --local
    TIpFamilies Families = TIpFamilies::Both;         // -4, -6
    bool Details = false;                             // -d/--details
    int Retries = kDefaultRetries;                    // --retries N
    int Rate = kDefaultRate;                          // --rate N, requests per second
    int WaitMs = kDefaultWaitMs;                      // --wait N: a broadcast's wait, milliseconds
    bool Crawl = false;                               // --crawl
    std::vector<TAddressBlock> Scope;                 // --scope, repeatable; none: the default
    int Depth = kDefaultDepth;                        // --depth N: rounds of the crawl
    int CrawlSweepPrefix = kDefaultCrawlSweepPrefix;  // --crawl-sweep /N
    std::string Filter;                               // -f/--filter TEXT
    TOutputFormat Format = TOutputFormat::Table;      // --format table|csv|json|dot|sd
    std::string StatePath;                            // --state FILE; empty: none
    int GoneAfter = kDefaultGoneAfter;                // --gone-after N: rounds missed in a row
    int WatchSeconds = 0;                             // --watch SECONDS; 0: one round
    std::string OutputPath;  // --output FILE: the listing goes there; empty: standard output
    bool DryRun = false;     // --dry-run: print the requests that would be sent, send nothing
};

// What parsing decided: options to run with, or an exit code (0 after --help/--version, 2 for a
// usage error or for help or version that could not be written, whose one-line message went to
// `err`).
struct TParsedOptions {
    std::optional<TScanOptions> Options;
    int ExitCode = 0;
};

// Reads the command line (argv[0] is the program) with the texts of the chosen language. A
// scalar option given twice takes its last value, as flags do.
TParsedOptions ParseScanOptions(int argc, const char* const* argv, bool french, std::ostream& out,
                                std::ostream& err);
