#pragma once

#include <chrono>

// The time a scan goes by: the steady clock, or a test's own, so that the scan's logic is tested
// without waiting for it.
class TScanClock {
  public:
    using TTime = std::chrono::steady_clock::time_point;

    virtual ~TScanClock() = default;
    virtual TTime Now() const = 0;
};

class TSteadyClock : public TScanClock {
  public:
    TTime Now() const override { return std::chrono::steady_clock::now(); }
};
