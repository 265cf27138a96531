// DOS's small services: the time of day, the version, Ctrl-Break checking, the vectors and
// the file name parser of AH=29h.
#include "platform/core/timing.h"
#include "tests/platform/pc_fixture.h"

#include <gtest/gtest.h>

#include <cctype>
#include <string>

namespace vpc {
namespace {

using testing::DosMachine;

constexpr uint16_t scratch = DosMachine::scratch;

pc::Registers call(DosMachine& pc, uint16_t ax, uint16_t dx = 0) {
    pc::Registers r{};
    r.ax = ax;
    r.dx = dx;
    return pc.call(0x21, r);
}

struct TimeCase {
    uint32_t powerOn; // hundredths since midnight
    uint64_t ticks;   // after power-on
    uint8_t hour, minute, second, hundredth;
};

std::ostream& operator<<(std::ostream& out, const TimeCase& t) {
    return out << t.ticks << " ticks after " << t.powerOn << " hundredths";
}

class DosTime : public ::testing::TestWithParam<TimeCase> {};

// Time moves in whole ticks of 5.49 hundredths, rounded down at every step.
TEST_P(DosTime, FollowsTheTickCount) {
    const TimeCase& t = GetParam();
    DosMachine pc({}, t.powerOn);
    pc.machine.clock.advanceTo(timing::tickMomentNs(t.ticks));
    pc::Registers r = call(pc, 0x2C00);
    EXPECT_EQ(r.ch(), t.hour);
    EXPECT_EQ(r.cl(), t.minute);
    EXPECT_EQ(r.dh(), t.second);
    EXPECT_EQ(r.dl(), t.hundredth);
}

INSTANTIATE_TEST_SUITE_P(Moments, DosTime,
                         ::testing::Values(TimeCase{0, 0, 0, 0, 0, 0}, TimeCase{0, 1, 0, 0, 0, 5},
                                           TimeCase{0, 2, 0, 0, 0, 10},
                                           TimeCase{0, 18, 0, 0, 0, 98},
                                           TimeCase{0, 19, 0, 0, 1, 4},
                                           // 786521 ticks: back to a hundredth short of noon
                                           TimeCase{4320000, 0, 11, 59, 59, 98},
                                           TimeCase{4320000, 1, 12, 0, 0, 3},
                                           // the day's last hundredth is in its last tick
                                           TimeCase{8639999, 0, 23, 59, 59, 79}),
                         [](const auto& info) {
                             return "from" + std::to_string(info.param.powerOn) + "_plus" +
                                    std::to_string(info.param.ticks) + "ticks";
                         });

TEST(DosTimeSteps, ReadingBetweenTicksGivesTheSameTime) {
    DosMachine pc;
    pc.machine.clock.advanceTo(timing::tickMomentNs(5));
    uint16_t at = call(pc, 0x2C00).dx;
    pc.machine.clock.advanceTo(timing::tickMomentNs(6) - 1'000'000);
    EXPECT_EQ(call(pc, 0x2C00).dx, at);
    pc.machine.clock.advanceTo(timing::tickMomentNs(6));
    EXPECT_NE(call(pc, 0x2C00).dx, at);
}

TEST(DosTimeSteps, ATickCountBeyondTheDayReadsAsItsLastHundredth) {
    DosMachine pc;
    pc::Registers set{};
    set.ax = 0x0100;
    set.cx = 0x0018;
    set.dx = 0x00C0; // set by a program, past 0x1800B0
    pc.call(0x1A, set);
    EXPECT_EQ(call(pc, 0x2C00).cx, 0x173B);
    EXPECT_EQ(call(pc, 0x2C00).dx, 0x3B63);
}

TEST(DosVersion, IsFivePointZero) {
    DosMachine pc;
    pc::Registers r = call(pc, 0x3000);
    EXPECT_EQ(r.al(), 5);
    EXPECT_EQ(r.ah(), 0);
}

// DOS 2.11 has no AH=62h (it answers AL = 0 and leaves BX) and no path after the
// environment, both from 3.0 on; AH=33h AL=05h came with 4.0, AL=06h and the version word at
// PSP:40h with 5.0; AH=51h is there in all.
TEST(DosVersion, EachVersionHasWhatCameWithIt) {
    struct Case {
        DosVersion version;
        uint16_t ax;        // of AH=30h
        bool pspCall;       // AH=62h
        uint16_t bootDrive; // AL after AH=33h AL=05h: 05h when it answers, else FFh
        bool trueVersion;   // AH=33h AL=06h answers
        uint16_t environmentParagraphs;
        uint16_t pspVersion; // PSP:40h
    };
    for (Case c : {Case{dos500, 0x0005, true, 0x05, true, 2, 0x0005},
                   Case{{4, 0}, 0x0004, true, 0x05, false, 2, 0x0000},
                   Case{{3, 30}, 0x1E03, true, 0xFF, false, 2, 0x0000},
                   Case{{3, 0}, 0x0003, true, 0xFF, false, 2, 0x0000},
                   Case{dos211, 0x0B02, false, 0xFF, false, 1, 0x0000}}) {
        SCOPED_TRACE("DOS " + std::to_string(c.version.major) + "." +
                     std::to_string(c.version.minor));
        DosConfig config;
        config.version = c.version;
        config.environment = {"PATH=C:\\"};
        DosMachine pc(config);
        uint16_t psp = pc.dos.createProcess("C:\\DEMO.EXE", "");
        EXPECT_EQ(call(pc, 0x3000).ax, c.ax);
        pc::Registers r{};
        r.ax = 0x6200;
        r.bx = 0x1234;
        r = pc.call(0x21, r);
        EXPECT_EQ(r.bx, c.pspCall ? psp : 0x1234);
        EXPECT_EQ(r.al(), 0);
        EXPECT_EQ(call(pc, 0x5100).bx, psp);
        EXPECT_EQ(call(pc, 0x3305).al(), c.bootDrive);
        EXPECT_EQ(call(pc, 0x3306).al() != 0xFF, c.trueVersion);
        EXPECT_EQ(call(pc, 0x3300).al(), 0x00);
        uint16_t environment = pc.peek16(psp, 0x2C);
        EXPECT_EQ(pc.peek(environment, 0, 10), std::string("PATH=C:\\\0\0", 10));
        EXPECT_EQ(pc.peek16(uint16_t(environment - 1), 3), c.environmentParagraphs);
        EXPECT_EQ(pc.peek16(psp, 0x40), c.pspVersion);
        EXPECT_EQ(pc.warnings.size(), c.pspCall ? 0u : 1u) << "the missing call is named once";
    }
}

TEST(DosBreak, StateIsKeptAndBreakOnChecksOtherFunctions) {
    DosMachine pc;
    EXPECT_EQ(call(pc, 0x3300).dl(), 0);
    call(pc, 0x3301, 1);
    EXPECT_EQ(call(pc, 0x3300).dl(), 1);
    EXPECT_EQ(call(pc, 0x3305).dl(), 3) << "booted from C:";
    pc.bios.pressKey(0x2E03);
    EXPECT_THROW(call(pc, 0x3000), ProgramExit) << "BREAK ON: Ctrl-C seen at any call";
}

TEST(DosVectors, SetAndGetRoundTripForAnyVector) {
    DosMachine pc;
    for (uint8_t n : {0x00, 0x1C, 0x60, 0xFF}) {
        pc::Registers set{};
        set.ax = uint16_t(0x2500 | n);
        set.ds = 0x1234;
        set.dx = uint16_t(0x5600 + n);
        pc.call(0x21, set);
        pc::Registers got = call(pc, uint16_t(0x3500 | n));
        EXPECT_EQ(got.es, 0x1234);
        EXPECT_EQ(got.bx, 0x5600 + n);
        EXPECT_EQ(pc.machine.vector(n).offset, 0x5600 + n);
    }
}

TEST(DosUnknownFunction, FailsWithInvalidFunctionAndSaysSoOnce) {
    DosMachine pc;
    EXPECT_TRUE(call(pc, 0x5700).carry());
    pc::Registers r = call(pc, 0x5700);
    EXPECT_EQ(r.ax, 1);
    EXPECT_EQ(pc.warnings.size(), 1u);
}

struct ParseCase {
    const char* text;
    uint8_t flags;
    uint8_t al;
    uint8_t drive;
    const char* name; // 11 bytes: name and extension
    uint16_t consumed;
};

std::ostream& operator<<(std::ostream& out, const ParseCase& c) {
    return out << '"' << c.text << "\" with AL=" << int(c.flags);
}

// The text as a test name: letters and digits as they are, every other character _.
std::string parseCaseName(const ::testing::TestParamInfo<ParseCase>& info) {
    std::string name;
    for (const char* c = info.param.text; *c; ++c)
        name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
    return name.empty() ? "empty" : name;
}

class ParseFileName : public ::testing::TestWithParam<ParseCase> {};

TEST_P(ParseFileName, FillsTheFcbAndAdvancesSi) {
    const ParseCase& c = GetParam();
    DosMachine pc;
    pc.poke(scratch, 0x100, std::string(c.text) + '\0');
    pc.poke(scratch, 0x200,
            std::string("\x07"
                        "OLDNAME "
                        "OLD",
                        12)); // what "keep" flags keep
    pc::Registers r{};
    r.ax = uint16_t(0x2900 | c.flags);
    r.ds = r.es = scratch;
    r.si = 0x100;
    r.di = 0x200;
    r = pc.call(0x21, r);
    EXPECT_EQ(r.al(), c.al);
    EXPECT_EQ(pc.peek(scratch, 0x200, 1)[0], char(c.drive));
    EXPECT_EQ(pc.peek(scratch, 0x201, 11), c.name);
    EXPECT_EQ(r.si, 0x100 + c.consumed);
    EXPECT_EQ(r.di, 0x200);
}

INSTANTIATE_TEST_SUITE_P(Names, ParseFileName,
                         ::testing::Values(ParseCase{"nimrel.ans", 0, 0, 0, "NIMREL  ANS", 10},
                                           ParseCase{"  nimrel.ans /x", 0, 0, 0, "NIMREL  ANS", 12},
                                           ParseCase{"c:readme", 0, 0, 3, "README     ", 8},
                                           ParseCase{"toolongname.text", 0, 0, 0, "TOOLONGNTEX",
                                                     16},
                                           ParseCase{"*.t?t", 0, 1, 0, "????????T?T", 5},
                                           ParseCase{";,=file", 1, 0, 0, "FILE       ", 7},
                                           ParseCase{";file", 0, 0, 0, "           ", 0},
                                           ParseCase{"a:x.y", 0, 0xFF, 1, "X       Y  ", 5},
                                           ParseCase{"", 0x0E, 0, 7, "OLDNAME OLD", 0},
                                           ParseCase{"new", 0x0E, 0, 7, "NEW     OLD", 3},
                                           ParseCase{"d.", 0x0A, 0, 7, "D          ", 2}),
                         parseCaseName);

TEST(ParseFileNameAtTheSegmentEnd, StopsAtTheEndOfTheSegment) {
    DosMachine pc;
    pc.poke(scratch, 0xFFFC, "abcd");
    pc.poke(scratch + 0x1000, 0, "efgh"); // past the segment: not part of the name
    pc::Registers r{};
    r.ax = 0x2900;
    r.ds = r.es = scratch;
    r.si = 0xFFFC;
    r.di = 0x200;
    r = pc.call(0x21, r);
    EXPECT_EQ(pc.peek(scratch, 0x201, 8), "ABCD    ");
    EXPECT_EQ(r.si, 0x0000) << "SI just past the name, which ended with the segment";
}

} // namespace
} // namespace vpc
