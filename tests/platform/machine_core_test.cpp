// The machine core: virtual clock events, the address space, the port bus, vectors,
// hardware interrupt delivery and program objects lent to services.
#include "platform/core/machine.h"
#include "platform/core/timing.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace vpc {
namespace {

TEST(VirtualClock, RunsDueEventsInTimeOrderAndOnlyWhenDue) {
    VirtualClock clock;
    std::vector<int> order;
    auto a = clock.addTimer([&] { order.push_back(1); });
    auto b = clock.addTimer([&] { order.push_back(2); });
    clock.schedule(a, 300);
    clock.schedule(b, 200);
    clock.advance(199);
    EXPECT_TRUE(order.empty());
    clock.advance(200); // both fall due in one step
    EXPECT_EQ(order, (std::vector<int>{2, 1}));
    EXPECT_EQ(clock.nextEventNs(), VirtualClock::never);
}

TEST(VirtualClock, PeriodicTimerReschedulesItself) {
    VirtualClock clock;
    int fired = 0;
    VirtualClock::TimerId t = 0;
    t = clock.addTimer([&] {
        ++fired;
        clock.schedule(t, clock.nowNs() + 100);
    });
    clock.schedule(t, 100);
    clock.advanceTo(1050);
    EXPECT_EQ(fired, 10);
}

TEST(VirtualClock, TickMomentsFollowThePitRate) {
    EXPECT_EQ(timing::tickMomentNs(0), 0u);
    EXPECT_EQ(timing::tickMomentNs(1), 54925401u); // 65536 / 1193182 s, truncated
    // A day of ticks lasts 86400 s give or take the BIOS's rounded tick count.
    EXPECT_NEAR(double(timing::tickMomentNs(timing::ticksPerDay)) / 1e9, 86400.0, 0.2);
}

struct CoreFixture : ::testing::Test {
    Machine machine;
};

TEST_F(CoreFixture, RamRomAndEmptyPagesBehaveAsOnTheBus) {
    machine.memory.write8(0x12345, 0xAB);
    EXPECT_EQ(machine.memory.read8(0x12345), 0xAB);
    *machine.memory.writableBacking(0xF0000, 1) = 0x5A;
    machine.memory.mapRom(0xF0000, 0x10000);
    machine.memory.write8(0xF0000, 0x00);
    EXPECT_EQ(machine.memory.read8(0xF0000), 0x5A) << "ROM ignores writes";
    machine.memory.mapNothing(0xA0000, 0x10000);
    machine.memory.write8(0xA0010, 0x00);
    EXPECT_EQ(machine.memory.read8(0xA0010), 0xFF) << "nothing answers: the bus floats high";
}

TEST_F(CoreFixture, SegmentOffsetWrapsAtOneMegabyte) {
    EXPECT_EQ(AddressSpace::linear(0xFFFF, 0x0010), 0u);
    EXPECT_EQ(AddressSpace::linear(0x1234, 0x0005), 0x12345u);
}

TEST_F(CoreFixture, FillAndCopyWrapTheOffsetInsideTheSegment) {
    machine.memory.fill(0x2000, 0xFFFE, 0x11, 4);
    EXPECT_EQ(machine.memory.read8(0x2FFFE), 0x11);
    EXPECT_EQ(machine.memory.read8(0x2FFFF), 0x11);
    EXPECT_EQ(machine.memory.read8(0x20000), 0x11);
    EXPECT_EQ(machine.memory.read8(0x20001), 0x11);
    EXPECT_EQ(machine.memory.read8(0x30000), 0x00) << "no spill into the next segment";

    for (int i = 0; i < 8; ++i)
        machine.memory.write8(0x40000 + i, uint8_t(i + 1));
    machine.memory.copy(0x5000, 0xFFFC, 0x4000, 0x0000, 8);
    EXPECT_EQ(machine.memory.read8(0x5FFFC), 1);
    EXPECT_EQ(machine.memory.read8(0x50000), 5);
    EXPECT_EQ(machine.memory.read8(0x50003), 8);
}

TEST_F(CoreFixture, OverlappingCopyMovesUpwardByteByByte) {
    for (int i = 0; i < 4; ++i)
        machine.memory.write8(0x40000 + i, uint8_t(i + 1));
    machine.memory.copy(0x4000, 0x0001, 0x4000, 0x0000, 3); // REP MOVSB smear
    EXPECT_EQ(machine.memory.read8(0x40001), 1);
    EXPECT_EQ(machine.memory.read8(0x40002), 1);
    EXPECT_EQ(machine.memory.read8(0x40003), 1);
}

struct CountingDevice : MemoryDevice {
    int writes = 0;
    uint8_t read8(uint32_t) override { return 0x42; }
    void write8(uint32_t, uint8_t) override { ++writes; }
};

TEST_F(CoreFixture, DevicePagesDecodeEveryAccessAndChargeTheirCost) {
    CountingDevice device;
    machine.memory.mapDevice(0xA0000, 0x10000, &device, 100);
    uint64_t before = machine.clock.nowNs();
    machine.memory.fill(0xA000, 0, 7, 10);
    EXPECT_EQ(device.writes, 10);
    EXPECT_EQ(machine.clock.nowNs() - before, 1000u);
    EXPECT_EQ(machine.memory.read8(0xA1234), 0x42);
}

// Bytes at their linear address; reads a stretch at once when told to.
struct PatternDevice : MemoryDevice {
    bool blockReads = false;
    int byteReads = 0;
    uint8_t read8(uint32_t linear) override {
        ++byteReads;
        return uint8_t(linear * 7 + 3);
    }
    void write8(uint32_t, uint8_t) override {}
    bool readBytes(uint32_t linear, uint8_t* out, uint32_t count) override {
        if (!blockReads) return false;
        for (uint32_t i = 0; i < count; ++i)
            out[i] = uint8_t((linear + i) * 7 + 3);
        return true;
    }
};

// A copy between bytes apart moves a stretch of plain pages (or of a device that reads a
// stretch at once) in one move: what it leaves and what it costs are the bytes' one by one,
// across pages of RAM, ROM, nothing, a costly window and a device either way.
TEST(AddressSpaceCopy, StretchesLeaveAndCostWhatBytesDo) {
    struct Layout {
        VirtualClock clock;
        AddressSpace memory{clock};
        PatternDevice device;
        explicit Layout(bool blockReads) {
            device.blockReads = blockReads;
            for (uint32_t a = 0x20000; a < 0x30000; ++a)
                memory.write8(a, uint8_t(a >> 3));
            memory.mapRom(0x22000, 0x1000, 30);
            memory.mapNothing(0x24000, 0x1000);
            memory.mapDirect(0x25000, 0x1000, memory.writableBacking(0x25000, 0x1000), true, 50);
            memory.mapDevice(0x26000, 0x1000, &device, 70);
        }
    };
    struct Case {
        const char* what;
        uint32_t from, to, count;
    } cases[] = {
        {"RAM over a page end into ROM", 0x20F00, 0x21F80, 0x200},
        {"ROM and nothing into RAM", 0x22F00, 0x28F00, 0x1200},
        {"a window into the device", 0x25F00, 0x26E00, 0x180},
        {"the device into RAM and the window", 0x26800, 0x24FF0, 0x0C00},
    };
    for (const Case& c : cases)
        for (bool blockReads : {false, true}) {
            Layout bytewise(blockReads), stretches(blockReads);
            for (uint32_t i = 0; i < c.count; ++i)
                bytewise.memory.write8(c.to + i, bytewise.memory.read8(c.from + i));
            stretches.memory.copy(uint16_t(c.to >> 4), uint16_t(c.to & 15), uint16_t(c.from >> 4),
                                  uint16_t(c.from & 15), c.count);
            std::string what = std::string(c.what) + (blockReads ? ", block reads" : "");
            for (uint32_t a = 0x20000; a < 0x30000; ++a)
                ASSERT_EQ(stretches.memory.read8(a), bytewise.memory.read8(a))
                    << what << " at " << a;
            EXPECT_EQ(stretches.clock.nowNs(), bytewise.clock.nowNs()) << what;
        }
}

// An event that falls due during a block move (the retrace a picture is taken at) sees the
// bytes moved before its moment and none after, as when they move one by one, wherever the
// move's pages begin and end: a stretch moved at once must not show its later bytes early.
TEST(AddressSpaceBlockMoves, AnEventInsideAMoveSeesWhatBytesLeave) {
    constexpr uint32_t window = 0xA0000, seenBytes = 0x3000;
    constexpr uint64_t windowByteNs = 1100;
    enum class Move { copy, fill, writeBlock };
    struct Layout {
        VirtualClock clock;
        AddressSpace memory{clock};
        std::vector<uint8_t> seen;
        explicit Layout(uint64_t dueNs) {
            for (uint32_t a = 0x20000; a < 0x24000; ++a)
                memory.write8(a, uint8_t(a * 5 + 1));
            memory.mapDirect(window, 0x10000, memory.writableBacking(window, 0x10000), true,
                             windowByteNs);
            auto look = clock.addTimer([this] {
                seen.assign(memory.backing() + window, memory.backing() + window + seenBytes);
            });
            clock.schedule(look, dueNs);
        }
        void bytewise(Move move, uint32_t from, uint32_t to, uint32_t count) {
            for (uint32_t i = 0; i < count; ++i)
                memory.write8(to + i, move == Move::fill ? uint8_t(0x77) : source(from + i));
        }
        void atOnce(Move move, uint32_t from, uint32_t to, uint32_t count) {
            uint16_t segment = uint16_t(to >> 4), offset = uint16_t(to & 15);
            if (move == Move::copy)
                memory.copy(segment, offset, uint16_t(from >> 4), uint16_t(from & 15), count);
            else if (move == Move::fill)
                memory.fill(segment, offset, 0x77, count);
            else
                memory.writeBlock(to, memory.backing() + from, count);
        }
        uint8_t source(uint32_t a) { return memory.backing()[a]; }
    };
    struct Case {
        const char* what;
        Move move;
        uint32_t from, to, count;
    } cases[] = {
        {"a copy whose source crosses a page", Move::copy, 0x20FA0, window + 0x1000, 0x100},
        {"a copy whose target crosses a page", Move::copy, 0x21000, window + 0x0F80, 0x1200},
        {"a fill across pages", Move::fill, 0, window + 0x0F00, 0x1800},
        {"a block write across pages", Move::writeBlock, 0x22010, window + 0x0FF0, 0x800},
    };
    for (const Case& c : cases) {
        // Before the move, on its first, a middle and its last byte, either side of a
        // byte's end, and after it.
        uint64_t lastEnd = windowByteNs * c.count;
        for (uint64_t dueNs :
             {uint64_t(0), uint64_t(1), windowByteNs, windowByteNs + 1, windowByteNs * 0x60 - 1,
              windowByteNs * 0x60, windowByteNs * 0x60 + 1, lastEnd - 1, lastEnd, lastEnd + 1}) {
            Layout bytewise(dueNs), atOnce(dueNs); // both at time 0, RAM being free
            bytewise.bytewise(c.move, c.from, c.to, c.count);
            atOnce.atOnce(c.move, c.from, c.to, c.count);
            std::string what =
                std::string(c.what) + ", the event " + std::to_string(dueNs) + " ns into it";
            ASSERT_EQ(atOnce.seen.size(), bytewise.seen.size()) << what;
            EXPECT_TRUE(atOnce.seen == bytewise.seen) << what;
            EXPECT_EQ(atOnce.clock.nowNs(), bytewise.clock.nowNs()) << what;
            EXPECT_TRUE(std::equal(atOnce.memory.backing() + window,
                                   atOnce.memory.backing() + window + seenBytes,
                                   bytewise.memory.backing() + window))
                << what;
        }
    }
}

struct EchoPort : PortDevice {
    uint8_t last = 0;
    uint8_t in8(uint16_t) override { return last; }
    void out8(uint16_t, uint8_t v) override { last = v; }
};

TEST_F(CoreFixture, UnclaimedPortsReadFFAndClaimedOnesAnswer) {
    EchoPort port;
    machine.io.claim(0x300, 0x301, &port);
    EXPECT_EQ(machine.io.in8(0x2FF), 0xFF);
    machine.io.out8(0x300, 0x5C);
    EXPECT_EQ(machine.io.in8(0x301), 0x5C);
    uint64_t before = machine.clock.nowNs();
    machine.io.out16(0x300, 0x1234); // one device: one bus cycle
    EXPECT_EQ(machine.clock.nowNs() - before, timing::portAccessNs);
}

int handlerCalls = 0;
void countingHandler() {
    ++handlerCalls;
}

TEST_F(CoreFixture, InterruptVectorsLeadToRoutinesOrBehaveAsIret) {
    int calls = 0;
    machine.routines.install({0xF000, 0x1000}, [&](pc::Registers& r) {
        ++calls;
        r.ax = 0x1234;
    });
    machine.setVector(0x60, {0xF000, 0x1000});
    pc::Registers r{};
    machine.interrupt(0x60, r);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(r.ax, 0x1234);
    machine.setVector(0x61, {0x1234, 0x5678});
    pc::Registers untouched{};
    machine.interrupt(0x61, untouched);
    EXPECT_EQ(untouched.ax, 0);
    EXPECT_EQ(machine.vector(0x61).segment, 0x1234);
}

TEST_F(CoreFixture, HardwareInterruptWaitsWhileTheFlagIsClear) {
    handlerCalls = 0;
    machine.setVector(0x08, machine.registerProgramHandler(countingHandler));
    machine.disableInterrupts();
    machine.requestInterrupt(0x08);
    machine.requestInterrupt(0x08); // the controller holds one request, not two
    EXPECT_EQ(handlerCalls, 0);
    machine.enableInterrupts();
    EXPECT_EQ(handlerCalls, 1);
    machine.requestInterrupt(0x08);
    EXPECT_EQ(handlerCalls, 2);
}

TEST_F(CoreFixture, ProgramObjectsAreVisibleToServicesBothWays) {
    static char text[32] = "lent to DOS$";
    pc::FarPointer at = machine.mapProgramData(text, sizeof text);
    uint32_t linear = AddressSpace::linear(at.segment, at.offset);
    EXPECT_GE(linear, Machine::programDataWindow);
    EXPECT_EQ(machine.memory.read8(linear), 'l');
    machine.memory.write8(linear + 1, 'E');
    EXPECT_EQ(text[1], 'E');
}

} // namespace
} // namespace vpc
