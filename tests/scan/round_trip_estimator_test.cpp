/*
 * Checks how the estimator's timeout is derived: the full wait before any round trip is measured,
 * RFC 6298 smoothing once one is, a floor and a ceiling set by the two constructor arguments, and
 * doubling for each resend.
 */
#include "scan/round_trip_estimator.h"

#include <gtest/gtest.h>

using std::chrono::milliseconds;

TEST(RoundTripEstimator, TheWaitUntilARoundTripIsMeasured) {
    const TRoundTripEstimator estimator(milliseconds(100), milliseconds(1000));
    EXPECT_EQ(estimator.Timeout(), milliseconds(1000));
    // With no measurement, the third send's doubled wait is still held to the 1000 ms ceiling.
    EXPECT_EQ(estimator.Timeout(3), milliseconds(1000));
}

// The figures of RFC 6298: the first measurement R gives R + 4 * R / 2; then
// RTTVAR = 3/4 RTTVAR + 1/4 |SRTT - R| and SRTT = 7/8 SRTT + 1/8 R.
TEST(RoundTripEstimator, SmoothedRoundTripPlusFourVariations) {
    TRoundTripEstimator estimator(milliseconds(0), milliseconds(60000));
    estimator.Measure(milliseconds(200));
    EXPECT_EQ(estimator.Timeout(), milliseconds(600));
    estimator.Measure(milliseconds(600));  // RTTVAR 175, SRTT 250
    // The timeout is SRTT plus four RTTVAR: 250 + 4 * 175 = 950.
    EXPECT_EQ(estimator.Timeout(), milliseconds(950));
    for (int i = 0; i < 200; ++i) {
        estimator.Measure(milliseconds(40));
    }
    // Steady round trips: the variation fades to the clock's granularity.
    EXPECT_EQ(std::chrono::duration_cast<milliseconds>(estimator.Timeout()), milliseconds(41));
}

TEST(RoundTripEstimator, KeptWithinTheFloorAndTheWaitAndDoubledForEachResend) {
    TRoundTripEstimator fast(milliseconds(100), milliseconds(1000));
    fast.Measure(milliseconds(1));
    EXPECT_EQ(fast.Timeout(), milliseconds(100));
    // The floor doubles per send: 100, 200, 400; the fifth would be 1600, kept to 1000.
    EXPECT_EQ(fast.Timeout(2), milliseconds(200));
    EXPECT_EQ(fast.Timeout(3), milliseconds(400));
    EXPECT_EQ(fast.Timeout(5), milliseconds(1000));
    EXPECT_EQ(fast.Timeout(1000), milliseconds(1000));

    TRoundTripEstimator slow(milliseconds(100), milliseconds(1000));
    slow.Measure(milliseconds(900));
    // 900 + 4 * 450 = 2700, held to the wait.
    EXPECT_EQ(slow.Timeout(), milliseconds(1000));

    TRoundTripEstimator noWait(milliseconds(100), milliseconds(0));
    noWait.Measure(milliseconds(5));
    // A zero wait wins over the 100 ms floor.
    EXPECT_EQ(noWait.Timeout(), milliseconds(0));
}
