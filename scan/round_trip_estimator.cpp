/*
 * Keeps a smoothed round trip and its variation, as in RFC 6298, and turns them into a timeout for
 * each attempt, held between the floor and the ceiling. Until the first Measure, Timeout returns
 * the ceiling.
 */
#include "scan/round_trip_estimator.h"

#include <algorithm>

namespace {

// The clock's granularity, the least that the variation adds (RFC 6298's G).
constexpr std::chrono::milliseconds kGranularity{1};
// No doubling beyond this: the ceiling is reached long before.
constexpr int kLongestBackoff = 16;

}  // namespace

TRoundTripEstimator::TRoundTripEstimator(TDuration floor, TDuration ceiling)
    : FFloor(std::min(floor, ceiling)), FCeiling(ceiling) {}

void TRoundTripEstimator::Measure(TDuration roundTrip) {
    roundTrip = std::max(roundTrip, TDuration::zero());
    if (!FMeasured) {
        FMeasured = true;
        FSmoothed = roundTrip;
        FVariation = roundTrip / 2;
        return;
    }
    const TDuration difference =
        FSmoothed > roundTrip ? FSmoothed - roundTrip : roundTrip - FSmoothed;
    // With smoothed 80 ms, variation 40 ms and a 120 ms trip, the difference is 40 ms, the
    // variation becomes (120 + 40) / 4 = 40 ms and the smoothed value becomes (560 + 120) / 8 = 85
    // ms.
    FVariation = (3 * FVariation + difference) / 4;
    FSmoothed = (7 * FSmoothed + roundTrip) / 8;
}

TRoundTripEstimator::TDuration TRoundTripEstimator::Timeout(int attempt) const {
    if (!FMeasured) {
        return FCeiling;
    }
    TDuration timeout =
        std::clamp(FSmoothed + std::max<TDuration>(kGranularity, 4 * FVariation), FFloor, FCeiling);
    // Attempt 1 is not doubled and attempt n is doubled n - 1 times: a 200 ms base under a 1000 ms
    // ceiling gives 800 ms at attempt 3.
    for (int doubling = 1; doubling < std::min(attempt, kLongestBackoff) && timeout < FCeiling;
         ++doubling) {
        timeout = std::min(2 * timeout, FCeiling);
    }
    return timeout;
}
