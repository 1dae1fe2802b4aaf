#include "scan/scan_options.h"

#include <CLI/CLI.hpp>
#include <array>
#include <charconv>
#include <iterator>
#include <optional>
#include <set>
#include <string_view>
#include <utility>

#include "discovery/discovery_request.h"
#include "scan/address_text.h"
#include "scan/scan_texts.h"
#include "scan/terminal_text.h"
#include "transport/exception.h"

namespace {

constexpr char kVersionLine[] = "ferlune-scan 1.0";
constexpr char kDefaultTarget[] = "255.255.255.255";
// The exit status of an output error, as after a scan.
constexpr int kOutputErrorExit = 2;

// A command line that cannot be used; the message is in the chosen language.
class EUsageError : public EException {
  public:
    using EException::EException;
};

struct TNumberOption {
    const char* Name;
    int Lowest;
    int Highest;
    int TScanOptions::*Field;
};

// Without a default: given or not.
constexpr TNumberOption kWatchOption{"--watch", 1, kMaxWatchSeconds, &TScanOptions::WatchSeconds};

constexpr std::array<TNumberOption, 5> kNumberOptions = {{
    {"--retries", 0, kMaxRetries, &TScanOptions::Retries},
    {"--gone-after", 1, kMaxGoneAfter, &TScanOptions::GoneAfter},
    {"--depth", 1, kMaxDepth, &TScanOptions::Depth},
    {"--rate", kMinRate, kMaxRate, &TScanOptions::Rate},
    {"--wait", 0, kMaxWaitMs, &TScanOptions::WaitMs},
}};

template <typename T>
struct TChoice {
    std::string_view Text;
    T Value;
};

// The version field's wire value of each version the option names.
constexpr TChoice<int> kVersions[] = {{"1", 0}, {"2c", 1}};
constexpr TChoice<TOutputFormat> kFormats[] = {{"table", TOutputFormat::Table},
                                               {"csv", TOutputFormat::Csv},
                                               {"json", TOutputFormat::Json},
                                               {"dot", TOutputFormat::Dot},
                                               {"sd", TOutputFormat::ServiceDiscovery}};
// The options that only a crawl reads.
constexpr const char* kCrawlOptions[] = {"--scope", "--depth", "--crawl-sweep"};

// The texts of the options that are checked after parsing, starting from their defaults so that
// a default goes through the same check as a given value.
struct TOptionTexts {
    std::string SnmpVersion{kVersions[0].Text};
    std::string Format{kFormats[0].Text};
    std::array<std::string, kNumberOptions.size()> Numbers;
    std::vector<std::string> Scope;
    std::string CrawlSweep = "/" + std::to_string(kDefaultCrawlSweepPrefix);
    std::optional<std::string> Watch;
    bool Ipv4 = false;
    bool Ipv6 = false;
    bool Help = false;
    bool Version = false;
};

void AddScalar(CLI::App& app, const char* name, std::string& text) {
    app.add_option(name, text)->multi_option_policy(CLI::MultiOptionPolicy::TakeLast);
}

void AddFlag(CLI::App& app, const char* name, bool& value) {
    // "--v3=yes" would otherwise be read as a boolean: a flag takes no value.
    app.add_flag(name, value)->disable_flag_override();
}

void AddOptions(CLI::App& app, TScanOptions& options, TOptionTexts& texts) {
    app.set_help_flag();
    // Unknown options are kept rather than raised, so that the message can name them; so are the
    // targets, which CLI11 would split when written "[a,b]", as a list.
    app.allow_extras();
    // One value per -c, so that targets may follow it.
    app.add_option("-c,--community", options.Communities)->type_size(1)->allow_extra_args(false);
    AddScalar(app, "-v,--snmp-version", texts.SnmpVersion);
    AddScalar(app, "-f,--filter", options.Filter);
    AddScalar(app, "--format", texts.Format);
    AddScalar(app, "--state", options.StatePath);
    app.add_option("--watch", texts.Watch)->multi_option_policy(CLI::MultiOptionPolicy::TakeLast);
    AddScalar(app, "--output", options.OutputPath);
    for (std::size_t i = 0; i < kNumberOptions.size(); ++i) {
        texts.Numbers[i] = std::to_string(options.*kNumberOptions[i].Field);
        AddScalar(app, kNumberOptions[i].Name, texts.Numbers[i]);
    }
    app.add_option("--scope", texts.Scope)->type_size(1)->allow_extra_args(false);
    AddScalar(app, "--crawl-sweep", texts.CrawlSweep);
    AddFlag(app, "--crawl", options.Crawl);
    AddFlag(app, "--v3", options.V3);
    AddFlag(app, "--local", options.Local);
    AddFlag(app, "-4", texts.Ipv4);
    AddFlag(app, "-6", texts.Ipv6);
    AddFlag(app, "-d,--details", options.Details);
    AddFlag(app, "--dry-run", options.DryRun);
    AddFlag(app, "-h,--help", texts.Help);
    AddFlag(app, "--version", texts.Version);
}

// CLI11 takes the arguments from the back of `pending`, so the one it stopped at is the last
// argument that is no longer there.
std::string LastTaken(int argc, const char* const* argv, std::size_t pending) {
    const std::size_t taken = static_cast<std::size_t>(argc) - 1 - pending;
    return taken > 0 ? argv[taken] : "";
}

// An option fails to match its arguments in two ways: a value option at the end of the line
// has none, and a flag is given one with "=".
std::string MismatchMessage(const CLI::App& app, const std::string& argument,
                            const TScanTexts& words) {
    const std::string name = argument.substr(0, argument.find('='));
    const CLI::Option* option = app.get_option_no_throw(name);
    const bool flag = option != nullptr && option->get_items_expected_max() == 0;
    return FillIn(flag ? words.UnexpectedValue : words.MissingValue, {name});
}

// CLI11 reads "-d=1" as the flag -d followed by the option "-=1": what is left of a cluster of
// short options after a flag comes back with a "-" in front. The flag is the letter before the
// "=" of the argument that held it.
std::string ShortFlagGivenAValue(int argc, const char* const* argv, const std::string& unused) {
    if (!unused.starts_with("-=")) {
        return {};
    }
    for (int i = 1; i < argc; ++i) {
        const std::string_view argument = argv[i];
        if (argument == "--") {
            break;
        }
        const std::size_t equals = argument.find('=');
        if (argument.starts_with('-') && !argument.starts_with("--") && equals >= 2 &&
            equals != std::string_view::npos &&
            argument.substr(equals) == std::string_view(unused).substr(1)) {
            return {'-', argument[equals - 1]};
        }
    }
    return {};
}

// What CLI11 reads as an option: a "-" and a letter, or "--" and a name ("-5" is no option).
bool LooksLikeAnOption(std::string_view argument) {
    return argument.size() > 1 && argument.front() == '-' &&
           (argument[1] < '0' || argument[1] > '9');
}

// The arguments that no option took are the targets, and every one after the first "--".
void Parse(CLI::App& app, int argc, const char* const* argv, const TScanTexts& words,
           std::vector<std::string>& targets) {
    const int first = argc > 0 ? 1 : 0;
    std::vector<std::string> pending(std::make_reverse_iterator(argv + argc),
                                     std::make_reverse_iterator(argv + first));
    try {
        app.parse(pending);
    } catch (const CLI::ArgumentMismatch&) {
        throw EUsageError(MismatchMessage(app, LastTaken(argc, argv, pending.size()), words));
    } catch (const CLI::ParseError&) {
        // No other failure is known with these options; other CLI11 releases may raise more.
        throw EUsageError(FillIn(words.InvalidArgument, {LastTaken(argc, argv, pending.size())}));
    }
    bool optionsEnded = false;
    for (const std::string& unused : app.remaining()) {
        if (optionsEnded || !LooksLikeAnOption(unused)) {
            targets.push_back(unused);
        } else if (unused == "--") {
            optionsEnded = true;
        } else if (const std::string flag = ShortFlagGivenAValue(argc, argv, unused);
                   !flag.empty()) {
            throw EUsageError(FillIn(words.UnexpectedValue, {flag}));
        } else {
            throw EUsageError(FillIn(words.UnknownOption, {unused}));
        }
    }
}

// Decimal digits only: no sign, no spaces, nothing after them.
int ReadNumber(const TNumberOption& option, const std::string& text, const TScanTexts& words) {
    int value = 0;
    const char* end = text.data() + text.size();
    const bool digits = !text.empty() && text.front() >= '0' && text.front() <= '9';
    const auto [stop, error] = std::from_chars(text.data(), end, value);
    if (!digits || error != std::errc() || stop != end || value < option.Lowest ||
        value > option.Highest) {
        throw EUsageError(FillIn(
            words.NotANumberInRange,
            {option.Name, text, std::to_string(option.Lowest), std::to_string(option.Highest)}));
    }
    return value;
}

template <typename T, std::size_t N>
T Choose(const TChoice<T> (&choices)[N], const std::string& text, const char* problem,
         std::string_view option) {
    for (const TChoice<T>& choice : choices) {
        if (choice.Text == text) {
            return choice.Value;
        }
    }
    throw EUsageError(FillIn(problem, {option, text}));
}

TAddressBlock ReadScope(const std::string& text, const TScanTexts& words) {
    const std::optional<TAddressBlock> block = ReadAddressBlock(text);
    if (!block) {
        throw EUsageError(FillIn(words.NotABlock, {"--scope", text}));
    }
    return *block;
}

// "/N" or "N", from the largest block allowed to a single address.
int ReadSweepPrefix(const std::string& text, const TScanTexts& words) {
    const std::optional<std::uint32_t> prefix =
        ReadDecimal(std::string_view(text).substr(text.starts_with('/') ? 1 : 0));
    if (!prefix || *prefix < kLargestCrawlSweepPrefix || *prefix > 32) {
        throw EUsageError(
            FillIn(words.NotASweepPrefix,
                   {"--crawl-sweep", text, std::to_string(kLargestCrawlSweepPrefix)}));
    }
    return static_cast<int>(*prefix);
}

// A crawl's option without --crawl is a mistake in the command line, not something to ignore.
void CheckCrawlOptions(const CLI::App& app, const TScanOptions& options, const TScanTexts& words) {
    if (options.Crawl) {
        return;
    }
    for (const char* name : kCrawlOptions) {
        if (app.count(name) > 0) {
            throw EUsageError(FillIn(words.NeedsCrawl, {name}));
        }
    }
}

// How long an agent may miss rounds means something only where rounds are remembered.
void CheckStateOptions(const CLI::App& app, const TScanOptions& options, const TScanTexts& words) {
    if (options.StatePath.empty() && app.count("--watch") == 0 && app.count("--gone-after") > 0) {
        throw EUsageError(FillIn(words.NeedsState, {"--gone-after"}));
    }
}

// A community given twice is tried once, at its first place: a second request would only be
// answered again.
std::vector<std::string> FirstOccurrences(const std::vector<std::string>& values) {
    std::vector<std::string> kept;
    std::set<std::string> seen;
    for (const std::string& value : values) {
        if (seen.insert(value).second) {
            kept.push_back(value);
        }
    }
    return kept;
}

void ApplyTexts(const TOptionTexts& texts, TScanOptions& options, const TScanTexts& words) {
    options.SnmpVersion = Choose(kVersions, texts.SnmpVersion, words.NotAVersion, "--snmp-version");
    options.Format = Choose(kFormats, texts.Format, words.NotAFormat, "--format");
    for (std::size_t i = 0; i < kNumberOptions.size(); ++i) {
        options.*kNumberOptions[i].Field = ReadNumber(kNumberOptions[i], texts.Numbers[i], words);
    }
    if (texts.Watch) {
        options.WatchSeconds = ReadNumber(kWatchOption, *texts.Watch, words);
    }
    for (const std::string& scope : texts.Scope) {
        options.Scope.push_back(ReadScope(scope, words));
    }
    options.CrawlSweepPrefix = ReadSweepPrefix(texts.CrawlSweep, words);
    // Either flag keeps to its family; both keep to both.
    if (texts.Ipv4 != texts.Ipv6) {
        options.Families = texts.Ipv4 ? TIpFamilies::Ipv4Only : TIpFamilies::Ipv6Only;
    }
    // IPv6 has no broadcast: its discovery is the all-nodes multicast of every link.
    if (options.Targets.empty() && options.Families == TIpFamilies::Ipv6Only) {
        options.Local = true;
    } else if (options.Targets.empty()) {
        options.Targets = {kDefaultTarget};
    }
    if (options.Communities.empty()) {
        options.Communities = {kReadCommunity};
    }
    options.Communities = FirstOccurrences(options.Communities);
}

// After the help or the version: exit 0 when it reached `out`, else say so, as any other output
// error does, and exit 2.
TParsedOptions Written(std::ostream& out, std::ostream& err, const TScanTexts& words) {
    out.flush();
    if (out) {
        return {};
    }
    err << kProgramName << ": " << words.OutputFailed << '\n';
    return {std::nullopt, kOutputErrorExit};
}

}  // namespace

TParsedOptions ParseScanOptions(int argc, const char* const* argv, bool french, std::ostream& out,
                                std::ostream& err) {
    const TScanTexts& words = ScanTexts(french);
    TScanOptions options;
    TOptionTexts texts;
    try {
        CLI::App app;
        AddOptions(app, options, texts);
        Parse(app, argc, argv, words, options.Targets);
        if (texts.Help) {
            out << FillIn(words.Help, {std::to_string(kDefaultRate)});
            return Written(out, err, words);
        }
        if (texts.Version) {
            out << kVersionLine << '\n';
            return Written(out, err, words);
        }
        CheckCrawlOptions(app, options, words);
        CheckStateOptions(app, options, words);
        ApplyTexts(texts, options, words);
        return {std::move(options), 0};
    } catch (const EUsageError& e) {
        err << kProgramName << ": " << TerminalText(e.Message()) << '\n';
        return {std::nullopt, kUsageErrorExit};
    }
}
