// Holding the picture: the key wait, no wait, and the timed wait on the timer tick with its
// handler on vector 1Ch.
#include "platform/core/timing.h"
#include "showpic/wait.h"
#include "viewer_fixture.h"

#include <gtest/gtest.h>

namespace showpic::testing {
namespace {

constexpr uint16_t keyA = 0x1E61;
constexpr uint16_t keyEsc = 0x011B;
constexpr uint16_t keyF1 = 0x3B00;
constexpr pc::FarPointer sentinel{0x1234, 0x5678};

// The first timer tick at or after a moment.
uint32_t firstTickAtOrAfter(uint64_t ns) {
    uint32_t n = 1;
    while (vpc::timing::tickMomentNs(n) < ns)
        ++n;
    return n;
}

struct WaitCase {
    const char* what;
    int16_t waitSeconds;
    bool keyEnds;
    std::optional<double> keyAt; // seconds; 0: already waiting when the wait starts
    uint16_t key;
    std::optional<uint32_t> ticks; // how long the wait lasts; unset: to the first tick after
                                   // the key
    uint8_t exitCode;
    bool keyLeft; // the key is still in the buffer afterwards
};

std::ostream& operator<<(std::ostream& out, const WaitCase& c) {
    return out << c.what;
}

class HoldPictureCase : public ::testing::TestWithParam<WaitCase> {};

TEST_P(HoldPictureCase, WaitsAsTheSettingsSay) {
    const WaitCase& c = GetParam();
    std::vector<vpc::ScriptedKey> keys;
    if (c.keyAt && *c.keyAt > 0) keys.push_back({seconds(*c.keyAt), c.key});
    ViewerMachine pc(vpc::embeddedPictureFile(), "", keys);
    if (c.keyAt && *c.keyAt == 0) pc.pc().pressKey(c.key);
    ResetSettings();
    waitSeconds = c.waitSeconds;
    keyEndsWait = c.keyEnds ? 0xFFFF : 0;
    exitCode = 7; // unchanged unless a key ends the wait
    pc.machine().setVector(0x1C, sentinel);
    uint32_t before = pc.biosTicks();

    Ending ending = pc.run(HoldPicture);

    ASSERT_FALSE(ending.exited);
    ASSERT_EQ(ending.code, 0) << "the machine stopped";
    uint32_t elapsed = pc.biosTicks() - before;
    if (c.ticks)
        EXPECT_EQ(elapsed, *c.ticks);
    else
        EXPECT_EQ(pc.biosTicks(), firstTickAtOrAfter(seconds(*c.keyAt)));
    EXPECT_EQ(exitCode, c.exitCode);
    EXPECT_EQ(pc.bufferedKeys(),
              c.keyLeft ? std::vector<uint16_t>{c.key} : std::vector<uint16_t>{});
    EXPECT_EQ(tickCount, 0);
    pc::FarPointer after = pc.machine().vector(0x1C);
    EXPECT_EQ(after.segment, sentinel.segment);
    EXPECT_EQ(after.offset, sentinel.offset);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, HoldPictureCase,
    ::testing::Values(
        WaitCase{"key wait takes the key", -1, false, 1.0, keyEsc, 18u, 27, false},
        WaitCase{"key wait, a function key", -1, false, 1.0, keyF1, 18u, 0, false},
        WaitCase{"no wait", 0, false, std::nullopt, 0, 0u, 7, false},
        WaitCase{"no wait leaves a waiting key", 0, true, 0.0, keyA, 0u, 7, true},
        WaitCase{"5 seconds: 90 ticks", 5, false, std::nullopt, 0, 90u, 7, false},
        WaitCase{"keys do not end it without /KEY", 5, false, 1.0, keyA, 90u, 7, true},
        WaitCase{"a key ends it with /KEY", 5, true, 1.0, keyA, {}, 0x61, true},
        WaitCase{"a key already waiting ends it at the first tick", 5, true, 0.0, keyA, 1u, 0x61,
                 true},
        WaitCase{"/KEY with no key runs out", 1, true, std::nullopt, 0, 18u, 7, false},
        WaitCase{"99 seconds", 99, false, std::nullopt, 0, 1782u, 7, false}),
    [](const auto& info) { return nameFrom(info.param.what); });

// The handler is on vector 1Ch exactly while the wait runs, and only there.
TEST(TimedWait, OwnsVector1ChOnlyWhileItRuns) {
    ViewerMachine pc;
    ResetSettings();
    waitSeconds = 1;
    pc::FarPointer before = pc.machine().vector(0x1C);
    pc::FarPointer during{};
    auto timer = pc.machine().clock.addTimer([&] { during = pc.machine().vector(0x1C); });
    pc.machine().clock.schedule(timer, pc.machine().clock.nowNs() + seconds(0.5));
    pc.run(TimedWait);
    pc::FarPointer handler = pc::handlerAddress(TickHandler);
    EXPECT_EQ(during.segment, handler.segment);
    EXPECT_EQ(during.offset, handler.offset);
    EXPECT_EQ(savedTickVector.segment, before.segment);
    EXPECT_EQ(savedTickVector.offset, before.offset);
    EXPECT_EQ(pc.machine().vector(0x1C).segment, before.segment);
    EXPECT_EQ(pc.machine().vector(0x1C).offset, before.offset);
}

// A tick that comes before the count is set finds 0 and changes nothing.
TEST(TickHandler, DoesNothingWhenNoTicksAreLeft) {
    ViewerMachine pc;
    ResetSettings();
    keyEndsWait = 0xFFFF;
    pc.pc().pressKey(keyA);
    tickCount = 0;
    pc.run(TickHandler);
    EXPECT_EQ(tickCount, 0);
    EXPECT_EQ(exitCode, 0);
}

} // namespace
} // namespace showpic::testing
