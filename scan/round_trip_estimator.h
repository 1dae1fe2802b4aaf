#pragma once

#include <chrono>

// How long a unicast request is waited for, learnt from the round trips measured in the scan as
// TCP learns its retransmission timeout (RFC 6298): the smoothed round trip plus four times its
// variation, kept between a floor and the scan's wait. Before the first measurement, the wait.
class TRoundTripEstimator {
  public:
    using TDuration = std::chrono::steady_clock::duration;

    TRoundTripEstimator(TDuration floor, TDuration ceiling);

    // One round trip of a request sent once (one sent again could be answered by either copy).
    void Measure(TDuration roundTrip);
    // The wait of a request's `attempt`th sending (1, 2...): the timeout, doubled for each
    // sending before it, within the floor and the ceiling.
    TDuration Timeout(int attempt = 1) const;

  private:
    const TDuration FFloor;
    const TDuration FCeiling;
    bool FMeasured = false;
    TDuration FSmoothed{0};
    TDuration FVariation{0};
};
