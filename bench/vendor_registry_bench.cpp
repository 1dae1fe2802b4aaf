// The vendor registry on the system's IEEE listings: reading them (paid once, on the first
// lookup) and one lookup once they are read.

#include <benchmark/benchmark.h>

#include <array>
#include <cstdint>
#include <filesystem>

#include "discovery/vendor_registry.h"

namespace {

// A 24-bit entry, a 36-bit one inside a 24-bit block, and no entry at all.
constexpr std::array<TMacAddress, 3> kMacs = {{
    {0x00, 0x00, 0x0C, 0x12, 0x34, 0x56},
    {0x70, 0xB3, 0xD5, 0xF2, 0xF0, 0x01},
    {0x02, 0x00, 0x00, 0x00, 0x00, 0x01},
}};

bool ListingsPresent(benchmark::State& state) {
    if (std::filesystem::exists(IeeeDataFolder() / "oui.csv")) {
        return true;
    }
    state.SkipWithError("no listings in /usr/share/ieee-data (Debian package ieee-data)");
    return false;
}

void BM_FirstLookupReadsTheListings(benchmark::State& state) {
    if (!ListingsPresent(state)) {
        return;
    }
    for (auto _ : state) {
        TVendorRegistry registry;
        benchmark::DoNotOptimize(registry.Vendor(kMacs[0]));
    }
}
BENCHMARK(BM_FirstLookupReadsTheListings)->Unit(benchmark::kMillisecond);

void BM_Lookup(benchmark::State& state) {
    if (!ListingsPresent(state)) {
        return;
    }
    TVendorRegistry registry;
    registry.Vendor(kMacs[0]);
    std::size_t next = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(registry.Vendor(kMacs[next]));
        next = (next + 1) % kMacs.size();
    }
}
BENCHMARK(BM_Lookup);

}  // namespace
