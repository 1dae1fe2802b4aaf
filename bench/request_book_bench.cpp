// The scan loop's two questions on a sweep of a whole /16: which request a reply answers, and
// whether anything is still pending for an agent; each costs what one address's requests cost.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>

#include "scan/request_book.h"
#include "scan/scan_reply.h"
#include "scan/scan_requests.h"

namespace {

constexpr std::uint32_t kFirst = 0xC6120001;  // 198.18.0.1
constexpr std::uint32_t kCount = 65534;       // a /16 without its network and broadcast addresses
constexpr char kCommunity[] = "merlak";

// Every address of the block asked once, as a sweep has it once all its requests went.
TRequestBook& SweptBlock() {
    static TRequestBook book = [] {
        TRequestBook swept(1, std::chrono::milliseconds(1000));
        for (std::uint32_t i = 0; i < kCount; ++i) {
            const std::size_t index =
                swept.Add(SysDescrRequest(kFirst + i, false, 0, kCommunity, 0));
            swept[index].Attempts = 1;
        }
        return swept;
    }();
    return book;
}

TScanReply SysDescrAnswer() {
    TScanReply reply;
    reply.Kind = TScanReply::TKind::Response;
    reply.Community = kCommunity;
    return reply;
}

// A forged answer from an address of the block: found, as the sweep asked it.
void BM_MatchAReply(benchmark::State& state) {
    TRequestBook& book = SweptBlock();
    const TScanReply reply = SysDescrAnswer();
    std::uint32_t next = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(book.Asked(kFirst + next, reply));
        next = (next + 7919) % kCount;
    }
}
BENCHMARK(BM_MatchAReply);

void BM_PendingForAnAgent(benchmark::State& state) {
    TRequestBook& book = SweptBlock();
    const auto now = std::chrono::steady_clock::now();
    std::uint32_t next = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(book.Pending(kFirst + next, now));
        next = (next + 7919) % kCount;
    }
}
BENCHMARK(BM_PendingForAnAgent);

}  // namespace

BENCHMARK_MAIN();
