// The scan loop's two questions on a sweep of a whole /16: which request a reply answers, and
// whether anything is still pending for an agent; each costs what one address's requests cost.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>

#include "scan/probe.h"
#include "scan/request_pump.h"
#include "tests/scan/pump_stand_ins.h"

namespace {

constexpr std::uint32_t kFirst = 0xC6120001;  // 198.18.0.1
constexpr std::uint32_t kCount = 65534;       // a /16 without its network and broadcast addresses
constexpr char kCommunity[] = "merlak";

// Every address of the block asked once, as a sweep has it once all its requests went.
TRequestPump& SweptBlock() {
    static TSetClock clock;
    static TSinkPort port;
    static TNoEvents events;
    static TRequestPump pump = [] {
        TRequestPump swept({1000000000, 1, std::chrono::milliseconds(1000)}, clock, port, events);
        for (std::uint32_t i = 0; i < kCount; ++i) {
            swept.Add({THostAddress::Ipv4(kFirst + i), TDelivery::Unicast, 0, "request",
                       RequestKey(0, 0, kCommunity)});
        }
        // Late enough for every send to be due; not for any wait to be over.
        clock.At += std::chrono::seconds(1);
        swept.Turn();
        return swept;
    }();
    return pump;
}

// The block's addresses, made once, so that the figures are the pump's alone.
const std::vector<THostAddress>& BlockAddresses() {
    static const std::vector<THostAddress> addresses = [] {
        std::vector<THostAddress> all;
        for (std::uint32_t i = 0; i < kCount; ++i) {
            all.push_back(THostAddress::Ipv4(kFirst + i));
        }
        return all;
    }();
    return addresses;
}

// A forged answer from an address of the block: found, as the sweep asked it.
void BM_MatchAReply(benchmark::State& state) {
    const TRequestPump& pump = SweptBlock();
    const std::vector<THostAddress>& addresses = BlockAddresses();
    const std::string key = RequestKey(0, 0, kCommunity);
    std::uint32_t next = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(pump.Find(addresses[next], key));
        next = (next + 7919) % kCount;
    }
}
BENCHMARK(BM_MatchAReply);

void BM_PendingForAnAgent(benchmark::State& state) {
    const TRequestPump& pump = SweptBlock();
    const std::vector<THostAddress>& addresses = BlockAddresses();
    std::uint32_t next = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(pump.Pending(addresses[next]));
        next = (next + 7919) % kCount;
    }
}
BENCHMARK(BM_PendingForAnAgent);

}  // namespace

BENCHMARK_MAIN();
