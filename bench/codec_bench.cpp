// Encoding and decoding of the codec measured beside an independent SNMP library on the same
// messages: the discovery request, and a typical reply carrying a 60-octet sysDescr. After the
// figures it prints, per side, how many times faster the codec is.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "snmp/item_reader.h"
#include "snmp/snmp_info.h"
#include "tests/snmp/netsnmp_sandbox.h"

// clang-format off
#include <net-snmp/net-snmp-config.h>
#include <net-snmp/net-snmp-includes.h>
// clang-format on

namespace {

// Both sides use this community, so their encoded requests can be compared octet for octet.
const std::string kCommunity = "merlak";
const std::string kSysDescrText = "1.3.6.1.2.1.1.1.0";
// The same object identifier as kSysDescrText, in the library's numeric form.
const oid kSysDescr[] = {1, 3, 6, 1, 2, 1, 1, 1, 0};
const std::string kDescription = "Linux agent 5.10.0-23-amd64 #1 SMP Debian x86_64 GNU/Linux..";
// The reply's request ID; SameMessages checks that decoding returns it.
constexpr std::int32_t kReplyId = 0x2A17;
// Room for the library's build, which fills the buffer from its end backwards.
constexpr std::size_t kPacketSize = 2048;
// Each benchmark runs this many times, and its median CPU time is taken.
constexpr int kRepetitions = 5;

void FillDiscoveryRequest(TMySNMPInfo& record) {
    record.Clear(kCommunity, "", 0);
    // 0xA0 is the SNMP GetRequest tag, the same as SNMP_MSG_GET on the library side.
    record.PDUType = 0xA0;
    record.MIBAdd(kSysDescrText, "", kOctetStringTag);
}

std::string Reply() {
    TMySNMPInfo record(kCommunity, 161);
    // 0xA2 is the SNMP GetResponse tag.
    record.PDUType = 0xA2;
    record.ID = kReplyId;
    record.MIBAdd(kSysDescrText, kDescription, kOctetStringTag);
    return record.EncodeBuf();
}

// The discovery request as the library holds it, ready to build.
struct TLibraryRequest {
    netsnmp_session session{};
    netsnmp_pdu* pdu = nullptr;
    std::string community = kCommunity;

    // Version 1 and request ID 0 are fixed so that the library's octets can equal the codec's
    // request; SameMessages checks that they do.
    TLibraryRequest() {
        snmp_sess_init(&session);
        session.version = SNMP_VERSION_1;
        session.community = reinterpret_cast<u_char*>(community.data());
        session.community_len = community.size();
        pdu = snmp_pdu_create(SNMP_MSG_GET);
        pdu->version = SNMP_VERSION_1;
        pdu->reqid = 0;
        snmp_pdu_add_variable(pdu, kSysDescr, std::size(kSysDescr), ASN_OCTET_STR, "", 0);
    }
    ~TLibraryRequest() { snmp_free_pdu(pdu); }
    TLibraryRequest(const TLibraryRequest&) = delete;
    TLibraryRequest& operator=(const TLibraryRequest&) = delete;

    // Builds into `packet` and returns the octets' offset from its end (reverse encoding).
    std::size_t Build(std::vector<u_char>& packet) {
        u_char* data = packet.data();
        std::size_t size = packet.size();
        std::size_t used = 0;
        // If the library had reallocated the buffer, its octets would lie outside `packet`, so
        // that counts as a failure too.
        if (snmp_build(&data, &size, &used, &session, pdu) != 0 || data != packet.data()) {
            std::fprintf(stderr, "library failed to build the request\n");
            std::abort();
        }
        return used;
    }
};

// The library's receive path for one datagram: a fresh PDU, parsed, then freed.
bool LibraryParse(std::vector<u_char>& octets) {
    netsnmp_session session;
    snmp_sess_init(&session);
    // Zeroed, so fields the parse leaves unset hold no garbage when the PDU is freed.
    auto* pdu = static_cast<netsnmp_pdu*>(std::calloc(1, sizeof(netsnmp_pdu)));
    // The first value's length must equal the description's, a cheap check that the value arrived
    // whole.
    const bool parsed = snmp_parse(nullptr, &session, pdu, octets.data(), octets.size()) == 0 &&
                        pdu->variables != nullptr && pdu->variables->val_len == kDescription.size();
    snmp_free_pdu(pdu);
    return parsed;
}

void EncodeFerlune(benchmark::State& state) {
    TMySNMPInfo record(kCommunity, 161);
    FillDiscoveryRequest(record);
    for (auto _ : state) {
        std::string message = record.EncodeBuf();
        // Keeps the compiler from discarding the encode, whose result is otherwise unused.
        benchmark::DoNotOptimize(message.data());
    }
}

void EncodeLibrary(benchmark::State& state) {
    TLibraryRequest request;
    std::vector<u_char> packet(kPacketSize);
    for (auto _ : state) {
        benchmark::DoNotOptimize(request.Build(packet));
        // Makes the writes into `packet` count as observed, so the build is not optimised away.
        benchmark::ClobberMemory();
    }
}

void DecodeFerlune(benchmark::State& state) {
    const std::string reply = Reply();
    TMySNMPInfo record(kCommunity, 161);
    for (auto _ : state) {
        // Resets the record before each decode, so every iteration starts from the same state.
        record.Clear("", "", 0);
        record.DecodeBuf(reply);
        benchmark::DoNotOptimize(record.MIBValue.data());
    }
}

void DecodeLibrary(benchmark::State& state) {
    const std::string reply = Reply();
    // The copy into library octets is made once, outside the timed loop.
    std::vector<u_char> octets(reply.begin(), reply.end());
    for (auto _ : state) {
        benchmark::DoNotOptimize(LibraryParse(octets));
    }
}

// Both sides must agree on the octets before their speeds are compared.
bool SameMessages() {
    TMySNMPInfo record(kCommunity, 161);
    FillDiscoveryRequest(record);
    TLibraryRequest request;
    std::vector<u_char> packet(kPacketSize);
    const std::size_t used = request.Build(packet);
    // The library's octets end the packet: with 2048 octets and 40 used, they start at offset
    // 2008.
    const std::string library(reinterpret_cast<const char*>(packet.data() + packet.size() - used),
                              used);
    const std::string reply = Reply();
    std::vector<u_char> octets(reply.begin(), reply.end());
    TMySNMPInfo decoded("", 0);
    decoded.DecodeBuf(reply);
    return record.EncodeBuf() == library && LibraryParse(octets) &&
           decoded.GetValue(0) == kDescription && decoded.ID == kReplyId;
}

// Keeps each benchmark's median CPU time per iteration while the console shows the usual table.
// CPU time, because the machine may be shared: time spent descheduled says nothing of the code.
class TRecordingReporter : public benchmark::ConsoleReporter {
  public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const auto& run : runs) {
            // Of the aggregate rows, only the median is kept.
            if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median") {
                // Keyed by the registered name, such as "encode/ferlune", which PrintRatio looks
                // up.
                times[run.run_name.function_name] = run.GetAdjustedCPUTime();
            }
        }
        // Passes the runs on, so the console table is still printed.
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, double> times;
};

void PrintRatio(const TRecordingReporter& reporter, const std::string& side) {
    const auto ours = reporter.times.find(side + "/ferlune");
    const auto theirs = reporter.times.find(side + "/net-snmp");
    // A side filtered out on the command line has no time, and then no ratio is printed.
    if (ours == reporter.times.end() || theirs == reporter.times.end()) {
        return;
    }
    // The ratio is theirs over ours: 300 ns against 100 ns prints 3.00, meaning the codec is three
    // times faster.
    std::printf("%s: ferlune %.1f ns, net-snmp %.1f ns, ratio %.2f (median CPU time of %d runs)\n",
                side.c_str(), ours->second, theirs->second, theirs->second / ours->second,
                kRepetitions);
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    // The sandbox lives until main returns, so it covers every benchmark run.
    const TNetSnmpSandbox library("ferlune-bench");
    if (!library.Started()) {
        std::perror("mkdtemp");
        return 1;
    }
    // Speeds are only compared once both sides have proved they produce and read the same
    // messages.
    if (!SameMessages()) {
        std::fprintf(stderr, "the two codecs disagree on the benchmark messages\n");
        return 1;
    }
    // Names take the form "side/implementation", so that PrintRatio can pair them.
    const std::pair<const char*, void (*)(benchmark::State&)> benchmarks[] = {
        {"encode/ferlune", EncodeFerlune},
        {"encode/net-snmp", EncodeLibrary},
        {"decode/ferlune", DecodeFerlune},
        {"decode/net-snmp", DecodeLibrary},
    };
    for (const auto& [name, function] : benchmarks) {
        // Only the aggregates are reported, which gives TRecordingReporter the median rows it
        // keeps.
        benchmark::RegisterBenchmark(name, function)
            ->Unit(benchmark::kNanosecond)
            ->Repetitions(kRepetitions)
            ->ReportAggregatesOnly(true);
    }

    TRecordingReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    // The ratios come after the table, once every benchmark has reported.
    PrintRatio(reporter, "encode");
    PrintRatio(reporter, "decode");
    return 0;
}
