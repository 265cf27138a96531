// Pacing of virtual time to the host's: when each virtual moment is due, at other speeds,
// after the host fell behind, and unthrottled runs that still wait for keys in real time.
#include "platform/frontend/pacing.h"

#include <gtest/gtest.h>

namespace vpc {
namespace {

constexpr uint64_t ms = 1'000'000;

TEST(Pacing, AVirtualMomentIsDueAtTheSameDistanceInHostTimeOverTheSpeed) {
    Pacing normal(1.0);
    EXPECT_EQ(normal.dueHostNs(5 * ms, false, 100 * ms), 100 * ms)
        << "the first call is the origin";
    EXPECT_EQ(normal.dueHostNs(19 * ms, false, 101 * ms), 114 * ms);
    EXPECT_EQ(normal.dueHostNs(33 * ms, false, 115 * ms), 128 * ms);
    Pacing fast(4.0);
    fast.dueHostNs(0, false, 0);
    EXPECT_EQ(fast.dueHostNs(40 * ms, false, 1 * ms), 10 * ms);
    Pacing slow(0.5);
    slow.dueHostNs(0, false, 0);
    EXPECT_EQ(slow.dueHostNs(40 * ms, false, 1 * ms), 80 * ms);
}

TEST(Pacing, AHostFarBehindMovesTheOriginInsteadOfRacing) {
    Pacing pacing(1.0);
    pacing.dueHostNs(0, false, 0);
    uint64_t late = 14 * ms + Pacing::maxLagNs + 1;
    EXPECT_EQ(pacing.dueHostNs(14 * ms, false, late), late);
    EXPECT_EQ(pacing.dueHostNs(28 * ms, false, late), late + 14 * ms) << "paced from there on";
    // A little behind is caught up.
    EXPECT_EQ(pacing.dueHostNs(42 * ms, false, late + 100 * ms), late + 28 * ms);
}

TEST(Pacing, UnthrottledRunsGoOnAtOnceButWaitForKeysInRealTime) {
    Pacing pacing(0.0);
    EXPECT_EQ(pacing.dueHostNs(500 * ms, false, 7 * ms), 7 * ms);
    EXPECT_EQ(pacing.dueHostNs(900 * ms, false, 8 * ms), 8 * ms);
    EXPECT_EQ(pacing.dueHostNs(1000 * ms, true, 9 * ms), 9 * ms) << "a key wait starts afresh";
    EXPECT_EQ(pacing.dueHostNs(1014 * ms, true, 10 * ms), 23 * ms);
    EXPECT_EQ(pacing.dueHostNs(2000 * ms, false, 24 * ms), 24 * ms);
}

} // namespace
} // namespace vpc
