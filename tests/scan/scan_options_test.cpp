/*
 * Tests ParseScanOptions by feeding it argument lists and checking what it returns and prints.
 * Parse builds an argv whose first entry is the program name, hands it to the parser with a
 * language flag and two string streams, and gathers everything into a TOutcome. Describe flattens
 * the options into one line, so a good case is a single string comparison. A good command line
 * must print nothing. A bad one must give no options, exit code 2 and one line on the error
 * stream. Help or version must give no options, exit code 0 and text on the output stream only.
 */
#include "scan/scan_options.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/scan/test_text.h"

namespace {

// What one parse printed and decided.
struct TOutcome {
    // The parser's result: options when it accepted the line, and the exit code to use otherwise.
    TParsedOptions Parsed;
    std::string Out;
    std::string Err;
};

// The pointers put into argv point into arguments, so they stay valid only while the caller's
// vector is alive and unchanged, which holds for the whole parse. French selects the language of
// every message and of the help text.
TOutcome Parse(const std::vector<std::string>& arguments, bool french = false) {
    // The parser is given argv[0] like a real main; the cases show it is never taken as a target.
    std::vector<const char*> argv = {"ferlune-scan"};
    for (const std::string& argument : arguments) {
        argv.push_back(argument.c_str());
    }
    std::ostringstream out;
    std::ostringstream err;
    // Output is captured in memory, so each case can require an empty stream as well as exact
    // text.
    TParsedOptions parsed =
        ParseScanOptions(static_cast<int>(argv.size()), argv.data(), french, out, err);
    return {std::move(parsed), out.str(), err.str()};
}

// Every field in one line, so that a case is one comparison.
std::string Describe(const TScanOptions& o) {
    // Indexed by the integer value of Format, so this order must follow the order of the format
    // enumeration.
    const char* formats[] = {"table", "csv", "json", "dot"};
    // std::to_string prints each flag as 0 or 1. The version field is the parser's internal
    // number, not the typed text: "-v 2c" gives version=1 and "--snmp-version=1" gives version=0.
    return "targets=" + Join(o.Targets, ",") + " communities=" + Join(o.Communities, ",") +
           " version=" + std::to_string(o.SnmpVersion) + " v3=" + std::to_string(o.V3) +
           " local=" + std::to_string(o.Local) + " details=" + std::to_string(o.Details) +
           " retries=" + std::to_string(o.Retries) + " rate=" + std::to_string(o.Rate) +
           " wait=" + std::to_string(o.WaitMs) + " filter=" + o.Filter +
           " format=" + formats[static_cast<int>(o.Format)] +
           " dry-run=" + std::to_string(o.DryRun);
}

// What an empty command line must yield; most good cases below differ from it in only one or two
// fields.
constexpr char kDefaults[] =
    "targets=255.255.255.255 communities=merlak version=0 v3=0 local=0 details=0 retries=1 "
    "rate=5000 wait=1000 filter= format=table dry-run=0";

// Without arguments the parser must accept, exit 0 and stay silent, with every field at its
// default.
TEST(ScanOptions, WithoutArgumentsTheWindowsRequestToTheLimitedBroadcast) {
    const TOutcome outcome = Parse({});
    ASSERT_TRUE(outcome.Parsed.Options);
    EXPECT_EQ(Describe(*outcome.Parsed.Options), kDefaults);
    EXPECT_EQ(outcome.Parsed.ExitCode, 0);
    EXPECT_EQ(outcome.Out + outcome.Err, "");
    // Ties the constant to the "(default 5000)" that the help test looks for.
    EXPECT_EQ(kDefaultRate, 5000);
}

// Each case lists its arguments and the Describe line they must give. Options and targets may be
// mixed in any order.
TEST(ScanOptions, GoodCommandLines) {
    struct TCase {
        std::vector<std::string> Arguments;
        const char* Expected;
    };
    // A value may be attached ("-cy", "--community=x") or given as the next argument ("-c a",
    // "--community z"). Communities gather in the order typed.
    const TCase cases[] = {
        // Repeated communities between targets; a community does not swallow a target.
        {{"-c", "a", "198.18.0.1", "-c", "b", "198.18.0.2"},
         "targets=198.18.0.1,198.18.0.2 communities=a,b version=0 v3=0 local=0 details=0 "
         "retries=1 rate=5000 wait=1000 filter= format=table dry-run=0"},
        {{"--community=x", "-cy", "--community", "z"},
         "targets=255.255.255.255 communities=x,y,z version=0 v3=0 local=0 details=0 retries=1 "
         "rate=5000 wait=1000 filter= format=table dry-run=0"},
        {{"-v", "2c"},
         "targets=255.255.255.255 communities=merlak version=1 v3=0 local=0 details=0 retries=1 "
         "rate=5000 wait=1000 filter= format=table dry-run=0"},
        {{"-v2c", "--snmp-version=1"},
         "targets=255.255.255.255 communities=merlak version=0 v3=0 local=0 details=0 retries=1 "
         "rate=5000 wait=1000 filter= format=table dry-run=0"},
        {{"--v3", "--local", "-d", "--dry-run"},
         "targets=255.255.255.255 communities=merlak version=0 v3=1 local=1 details=1 retries=1 "
         "rate=5000 wait=1000 filter= format=table dry-run=1"},
        // A cluster of short options, the last one taking the next argument.
        {{"-dc", "public", "198.18.0.0/24"},
         "targets=198.18.0.0/24 communities=public version=0 v3=0 local=0 details=1 retries=1 "
         "rate=5000 wait=1000 filter= format=table dry-run=0"},
        // The bounds themselves are allowed.
        {{"--retries", "0", "--rate", "1", "--wait", "0"},
         "targets=255.255.255.255 communities=merlak version=0 v3=0 local=0 details=0 retries=0 "
         "rate=1 wait=0 filter= format=table dry-run=0"},
        {{"--retries=10", "--rate=100000", "--wait=60000"},
         "targets=255.255.255.255 communities=merlak version=0 v3=0 local=0 details=0 retries=10 "
         "rate=100000 wait=60000 filter= format=table dry-run=0"},
        // A value given twice: the last one counts.
        {{"--rate", "10", "--rate", "20", "--format", "csv", "--format", "json"},
         "targets=255.255.255.255 communities=merlak version=0 v3=0 local=0 details=0 retries=1 "
         "rate=20 wait=1000 filter= format=json dry-run=0"},
        {{"-f", "Linux box", "--format", "csv", "host-a", "198.18.0.9"},
         "targets=host-a,198.18.0.9 communities=merlak version=0 v3=0 local=0 details=0 retries=1 "
         "rate=5000 wait=1000 filter=Linux box format=csv dry-run=0"},
        // After "--" every argument is a target, whatever it looks like.
        {{"--local", "--", "--v3"},
         "targets=--v3 communities=merlak version=0 v3=0 local=1 details=0 retries=1 rate=5000 "
         "wait=1000 filter= format=table dry-run=0"},
        // A value written as a list is one value: "[a,b]" is no list of two.
        {{"[198.18.0.1,198.18.0.2]", "-c", "[a,b]", "--community=[c,d]", "--", "[e]", "--"},
         "targets=[198.18.0.1,198.18.0.2],[e],-- communities=[a,b],[c,d] version=0 v3=0 local=0 "
         "details=0 retries=1 rate=5000 wait=1000 filter= format=table dry-run=0"},
    };
    // SCOPED_TRACE labels any failure with the arguments of the case that failed.
    for (const TCase& c : cases) {
        SCOPED_TRACE(Join(c.Arguments, " "));
        const TOutcome outcome = Parse(c.Arguments);
        // ASSERT_TRUE leaves the whole test, so a refused case also skips the cases after it; the
        // error text is printed to show why it was refused.
        ASSERT_TRUE(outcome.Parsed.Options) << outcome.Err;
        EXPECT_EQ(Describe(*outcome.Parsed.Options), c.Expected);
        // An accepted command line must write nothing to either stream.
        EXPECT_EQ(outcome.Out + outcome.Err, "");
    }
}

// -4 and -6 keep to a family; -6 alone without a target sends to ff02::1 out of every link.
TEST(ScanOptions, FamilyFlags) {
    // Each case gives the family the parser should keep to, the targets, and whether --local was
    // turned on.
    struct TCase {
        std::vector<std::string> Arguments;
        TIpFamilies Families;
        const char* Targets;
        bool Local;
    };
    // "-6" alone drops the default IPv4 broadcast target and turns on Local, whereas "-6 fd00::1"
    // keeps the typed target and leaves Local off. "-4 -6" together, or "-46", mean both families
    // again.
    const TCase cases[] = {
        {{}, TIpFamilies::Both, "255.255.255.255", false},
        {{"-4"}, TIpFamilies::Ipv4Only, "255.255.255.255", false},
        {{"-6"}, TIpFamilies::Ipv6Only, "", true},
        {{"-6", "fd00::1"}, TIpFamilies::Ipv6Only, "fd00::1", false},
        {{"-4", "-6"}, TIpFamilies::Both, "255.255.255.255", false},
        {{"-46", "--local"}, TIpFamilies::Both, "255.255.255.255", true},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(Join(c.Arguments, " "));
        const TOutcome outcome = Parse(c.Arguments);
        ASSERT_TRUE(outcome.Parsed.Options) << outcome.Err;
        EXPECT_EQ(outcome.Parsed.Options->Families, c.Families);
        EXPECT_EQ(Join(outcome.Parsed.Options->Targets, ","), c.Targets);
        EXPECT_EQ(outcome.Parsed.Options->Local, c.Local);
    }
}

// The defaults checked here are crawl off, no scope, depth 4 and sweep /24. Sweep is accepted as
// "/20" or as a bare "32".
TEST(ScanOptions, CrawlOptions) {
    struct TCase {
        std::vector<std::string> Arguments;
        const char* Expected;
    };
    const TCase cases[] = {
        {{}, "crawl=0 scope= depth=4 sweep=24"},
        {{"--crawl"}, "crawl=1 scope= depth=4 sweep=24"},
        // Host bits of a scope are dropped; the bounds themselves are allowed.
        {{"--crawl", "--scope", "198.18.7.9/16", "--scope=10.1.2.3/32", "--depth", "16",
          "--crawl-sweep", "/20"},
         "crawl=1 scope=198.18.0.0/16,10.1.2.3/32 depth=16 sweep=20"},
        {{"--crawl", "--depth=1", "--crawl-sweep=32", "198.18.0.0/24"},
         "crawl=1 scope= depth=1 sweep=32"},
        {{"--crawl", "--scope", "FD00:198:18:0:1::/48", "--scope=::/0"},
         "crawl=1 scope=fd00:198:18::/48,::/0 depth=4 sweep=24"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(Join(c.Arguments, " "));
        const TOutcome outcome = Parse(c.Arguments);
        ASSERT_TRUE(outcome.Parsed.Options) << outcome.Err;
        const TScanOptions& o = *outcome.Parsed.Options;
        std::vector<std::string> scope;
        // Blocks are compared through their printed text, so the masking and the IPv6 spelling are
        // checked together.
        for (const TAddressBlock& block : o.Scope) {
            scope.push_back(block.Text());
        }
        EXPECT_EQ("crawl=" + std::to_string(o.Crawl) + " scope=" + Join(scope, ",") + " depth=" +
                      std::to_string(o.Depth) + " sweep=" + std::to_string(o.CrawlSweepPrefix),
                  c.Expected);
    }
}

// Every refused command line must produce no options, exit code 2, exactly one line on the error
// stream and nothing on the output stream.
TEST(ScanOptions, BadCommandLinesPrintOneLineAndExit2) {
    struct TCase {
        std::vector<std::string> Arguments;
        const char* Message;
        bool French = false;
    };
    // Whole numbers are refused when they carry a sign, a space, a decimal point or an exponent,
    // or when they overflow. An empty attached value ("--rate=") counts as a missing value, while
    // an empty separate argument is a bad number. In the control-character case, the escape and
    // bell bytes each come back as one space.
    const TCase cases[] = {
        {{"--frobnicate"}, "unknown option \"--frobnicate\""},
        {{"198.18.0.1", "-x", "198.18.0.2"}, "unknown option \"-x\""},
        {{"--colour=always"}, "unknown option \"--colour=always\""},
        {{"--rate"}, "option \"--rate\" needs a value"},
        {{"198.18.0.1", "-c"}, "option \"-c\" needs a value"},
        {{"--v3=yes"}, "option \"--v3\" takes no value"},
        {{"--help=no"}, "option \"--help\" takes no value"},
        // A short flag given a value is named as typed.
        {{"-d=1"}, "option \"-d\" takes no value"},
        {{"198.18.0.1", "-dd=yes", "198.18.0.2"}, "option \"-d\" takes no value"},
        {{"-h=1"}, "option \"-h\" takes no value"},
        // A control character of an argument reaches no terminal.
        {{"--\x1B]0;title\x07"}, "unknown option \"-- ]0;title \""},
        {{"--rate", "0"}, "--rate: \"0\" is not a whole number from 1 to 100000"},
        {{"--rate", "100001"}, "--rate: \"100001\" is not a whole number from 1 to 100000"},
        {{"--rate", "99999999999999999999"},
         "--rate: \"99999999999999999999\" is not a whole number from 1 to 100000"},
        {{"--rate", "-5"}, "--rate: \"-5\" is not a whole number from 1 to 100000"},
        {{"--rate", "+5"}, "--rate: \"+5\" is not a whole number from 1 to 100000"},
        {{"--rate", " 5"}, "--rate: \" 5\" is not a whole number from 1 to 100000"},
        {{"--rate", "5x"}, "--rate: \"5x\" is not a whole number from 1 to 100000"},
        {{"--rate", "1e3"}, "--rate: \"1e3\" is not a whole number from 1 to 100000"},
        {{"--rate="}, "option \"--rate\" needs a value"},
        {{"--rate", ""}, "--rate: \"\" is not a whole number from 1 to 100000"},
        {{"--wait", "60001"}, "--wait: \"60001\" is not a whole number from 0 to 60000"},
        {{"--wait", "0.5"}, "--wait: \"0.5\" is not a whole number from 0 to 60000"},
        {{"--retries", "11"}, "--retries: \"11\" is not a whole number from 0 to 10"},
        {{"--retries", "-1"}, "--retries: \"-1\" is not a whole number from 0 to 10"},
        {{"-v", "3"}, "--snmp-version: \"3\" is not an SNMP version (1 or 2c)"},
        {{"-v", "2"}, "--snmp-version: \"2\" is not an SNMP version (1 or 2c)"},
        {{"--snmp-version", "v1"}, "--snmp-version: \"v1\" is not an SNMP version (1 or 2c)"},
        {{"--format", "xml"}, "--format: \"xml\" is not a format (table, csv, json, dot or sd)"},
        {{"--format", "JSON"}, "--format: \"JSON\" is not a format (table, csv, json, dot or sd)"},
        // A crawl's options, refused before anything is sent.
        {{"--crawl", "--scope", "198.18.0.0"},
         "--scope: \"198.18.0.0\" is not a block (a.b.c.d/len or ipv6/len)"},
        {{"--crawl", "--scope", "198.18.0.0/33"},
         "--scope: \"198.18.0.0/33\" is not a block (a.b.c.d/len or ipv6/len)"},
        {{"--crawl", "--scope", "lan/24"},
         "--scope: \"lan/24\" is not a block (a.b.c.d/len or ipv6/len)"},
        {{"--crawl", "--scope", "fd00::/129"},
         "--scope: \"fd00::/129\" is not a block (a.b.c.d/len or ipv6/len)"},
        {{"--crawl", "--scope", "fe80::%eth0/64"},
         "--scope: \"fe80::%eth0/64\" is not a block (a.b.c.d/len or ipv6/len)"},
        {{"-6=1"}, "option \"-6\" takes no value"},
        {{"--crawl", "--depth", "0"}, "--depth: \"0\" is not a whole number from 1 to 16"},
        {{"--crawl", "--depth", "17"}, "--depth: \"17\" is not a whole number from 1 to 16"},
        {{"--crawl", "--crawl-sweep", "/16"},
         "--crawl-sweep: \"/16\" is not a prefix length from /20 to /32"},
        {{"--crawl", "--crawl-sweep", "33"},
         "--crawl-sweep: \"33\" is not a prefix length from /20 to /32"},
        {{"--scope", "198.18.0.0/15"}, "option \"--scope\" is only of use with --crawl"},
        {{"--gone-after", "3"}, "option \"--gone-after\" is only of use with --state or --watch"},
        {{"--state", "inventory.json", "--gone-after", "0"},
         "--gone-after: \"0\" is not a whole number from 1 to 100"},
        {{"--format", "sd", "--output"}, "option \"--output\" needs a value"},
        {{"--depth", "2"}, "option \"--depth\" is only of use with --crawl"},
        {{"--crawl-sweep=/22", "198.18.0.1"},
         "option \"--crawl-sweep\" is only of use with --crawl"},
        // The same messages in French.
        {{"--frobnicate"}, "option inconnue « --frobnicate »", true},
        {{"--wait"}, "l'option « --wait » attend une valeur", true},
        {{"--local=1"}, "l'option « --local » ne prend pas de valeur", true},
        {{"-d=1"}, "l'option « -d » ne prend pas de valeur", true},
        {{"--rate", "0"}, "--rate : « 0 » n'est pas un nombre entier de 1 à 100000", true},
        {{"-v", "3"}, "--snmp-version : « 3 » n'est pas une version SNMP (1 ou 2c)", true},
        {{"--format", "xml"},
         "--format : « xml » n'est pas un format (table, csv, json, dot ou sd)",
         true},
        {{"--scope", "10.0.0.0/8"}, "l'option « --scope » ne sert qu'avec --crawl", true},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(Join(c.Arguments, " "));
        // French is false unless the case sets it, so most cases check the English wording.
        const TOutcome outcome = Parse(c.Arguments, c.French);
        EXPECT_FALSE(outcome.Parsed.Options);
        EXPECT_EQ(outcome.Parsed.ExitCode, 2);
        // The program-name prefix and the single trailing newline are part of the exact match. The
        // prefix is the same in French; only the message after it is translated.
        EXPECT_EQ(outcome.Err, std::string("ferlune-scan: ") + c.Message + "\n");
        EXPECT_EQ(outcome.Out, "");
    }
}

// Counts every byte that is not a UTF-8 continuation byte (of the form 10xxxxxx), which gives the
// number of code points. For example, "défaut" is 7 bytes but counts 6.
std::size_t CodePoints(const std::string& line) {
    std::size_t count = 0;
    for (const char c : line) {
        // Each byte adds 1 or 0, depending on whether it starts a code point.
        count += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    }
    return count;
}

TEST(ScanOptions, HelpNamesEveryOptionInEachLanguageAndFitsATerminal) {
    // Each of these names must appear somewhere in the help text, in both languages.
    const char* options[] = {"--community", "--snmp-version", "--v3",      "--local",  "--details",
                             "--retries",   "--rate",         "--wait",    "--filter", "--format",
                             "--dry-run",   "--help",         "--version", "--crawl",  "--scope",
                             "--depth",     "--crawl-sweep",  "-4",        "-6",       "--output",
                             "--state",     "--gone-after",   "--watch"};
    struct TCase {
        std::vector<std::string> Arguments;
        bool French;
        const char* FirstLine;
        const char* DefaultRate;
    };
    // Help exits 0 with no options. It wins even over "--rate 0", which would otherwise be refused
    // with exit code 2.
    const TCase cases[] = {
        {{"--help"}, false, "Usage: ferlune-scan [OPTIONS] [TARGET...]", "(default 5000)"},
        {{"-h"}, true, "Usage : ferlune-scan [OPTIONS] [CIBLE...]", "(par défaut 5000)"},
        // Help comes first, even beside a value that would be refused.
        {{"--rate", "0", "--help"},
         false,
         "Usage: ferlune-scan [OPTIONS] [TARGET...]",
         "(default 5000)"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(Join(c.Arguments, " "));
        const TOutcome outcome = Parse(c.Arguments, c.French);
        EXPECT_FALSE(outcome.Parsed.Options);
        EXPECT_EQ(outcome.Parsed.ExitCode, 0);
        EXPECT_EQ(outcome.Err, "");
        // The text up to the first newline; if there were no newline, find would return npos and
        // substr would take the whole output.
        EXPECT_EQ(outcome.Out.substr(0, outcome.Out.find('\n')), c.FirstLine);
        // The help must show the same default rate as kDefaultRate.
        EXPECT_NE(outcome.Out.find(c.DefaultRate), std::string::npos);
        for (const char* option : options) {
            EXPECT_NE(outcome.Out.find(option), std::string::npos) << option;
        }
        std::istringstream lines(outcome.Out);
        for (std::string line; std::getline(lines, line);) {
            // A terminal of 80 columns is assumed, measured in code points so that accented French
            // letters count once.
            EXPECT_LE(CodePoints(line), 80u) << line;
        }
    }
}

// Version exits 0 even after a target, and prints the same line in both languages.
TEST(ScanOptions, VersionLine) {
    for (const bool french : {false, true}) {
        const TOutcome outcome = Parse({"198.18.0.1", "--version"}, french);
        EXPECT_FALSE(outcome.Parsed.Options);
        EXPECT_EQ(outcome.Parsed.ExitCode, 0);
        EXPECT_EQ(outcome.Out, "ferlune-scan 1.0\n");
        EXPECT_EQ(outcome.Err, "");
    }
}

#ifndef _WIN32
// Help and version that cannot be written are an output error, as after a scan.
TEST(ScanOptions, HelpOrVersionThatCannotBeWrittenExit2) {
    // /dev/full opens normally, but every write to it fails. Flushing the help or version text
    // therefore fails, and that failure must turn into exit code 2 and a message on the error
    // stream.
    for (const char* option : {"--help", "--version"}) {
        for (const bool french : {false, true}) {
            SCOPED_TRACE(option);
            // The argv is built directly here instead of through Parse, because the output stream
            // has to be the failing file.
            const char* argv[] = {"ferlune-scan", option};
            std::ofstream full("/dev/full");
            ASSERT_TRUE(full.is_open());
            std::ostringstream err;
            const TParsedOptions parsed = ParseScanOptions(2, argv, french, full, err);
            EXPECT_FALSE(parsed.Options);
            EXPECT_EQ(parsed.ExitCode, 2);
            EXPECT_EQ(err.str(), french
                                     ? "ferlune-scan: écriture impossible sur la sortie standard\n"
                                     : "ferlune-scan: cannot write to standard output\n");
        }
    }
}
#endif

}  // namespace
