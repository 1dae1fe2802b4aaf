#include "scan/scan_options.h"

#include <CLI/CLI.hpp>
#include <array>
#include <charconv>
#include <iterator>
#include <set>
#include <string_view>
#include <utility>

#include "discovery/discovery_request.h"
#include "scan/scan_texts.h"
#include "transport/exception.h"

namespace {

constexpr char kVersionLine[] = "ferlune-scan 1.0";
constexpr char kDefaultTarget[] = "255.255.255.255";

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

constexpr std::array<TNumberOption, 3> kNumberOptions = {{
    {"--retries", 0, kMaxRetries, &TScanOptions::Retries},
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
constexpr TChoice<TOutputFormat> kFormats[] = {
    {"table", TOutputFormat::Table}, {"csv", TOutputFormat::Csv}, {"json", TOutputFormat::Json}};

// The texts of the options that are checked after parsing, starting from their defaults so that
// a default goes through the same check as a given value.
struct TOptionTexts {
    std::string SnmpVersion{kVersions[0].Text};
    std::string Format{kFormats[0].Text};
    std::array<std::string, kNumberOptions.size()> Numbers;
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
    // Unknown options are kept rather than raised, so that the message can name them.
    app.allow_extras();
    // One value per -c, so that targets may follow it.
    app.add_option("-c,--community", options.Communities)->type_size(1)->allow_extra_args(false);
    AddScalar(app, "-v,--snmp-version", texts.SnmpVersion);
    AddScalar(app, "-f,--filter", options.Filter);
    AddScalar(app, "--format", texts.Format);
    for (std::size_t i = 0; i < kNumberOptions.size(); ++i) {
        texts.Numbers[i] = std::to_string(options.*kNumberOptions[i].Field);
        AddScalar(app, kNumberOptions[i].Name, texts.Numbers[i]);
    }
    AddFlag(app, "--v3", options.V3);
    AddFlag(app, "--local", options.Local);
    AddFlag(app, "-d,--details", options.Details);
    AddFlag(app, "--dry-run", options.DryRun);
    AddFlag(app, "-h,--help", texts.Help);
    AddFlag(app, "--version", texts.Version);
    app.add_option("targets", options.Targets);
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

void Parse(CLI::App& app, int argc, const char* const* argv, const TScanTexts& words) {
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
    for (const std::string& unused : app.remaining()) {
        // The "--" that ends the options is kept among the unused arguments too.
        if (unused != "--") {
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
    if (options.Targets.empty()) {
        options.Targets = {kDefaultTarget};
    }
    if (options.Communities.empty()) {
        options.Communities = {kReadCommunity};
    }
    options.Communities = FirstOccurrences(options.Communities);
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
        Parse(app, argc, argv, words);
        if (texts.Help) {
            out << FillIn(words.Help, {std::to_string(kDefaultRate)});
            return {};
        }
        if (texts.Version) {
            out << kVersionLine << '\n';
            return {};
        }
        ApplyTexts(texts, options, words);
        return {std::move(options), 0};
    } catch (const EUsageError& e) {
        err << kProgramName << ": " << e.Message() << '\n';
        return {std::nullopt, kUsageErrorExit};
    }
}
