// DOS's console: output to the screen's teletype and the host's terminal, keyboard input
// through the keyboard BIOS with Ctrl-C handling, and the standard handles.
#include "tests/platform/pc_fixture.h"

#include <gtest/gtest.h>

namespace vpc {
namespace {

using testing::DosMachine;

constexpr uint16_t scratch = DosMachine::scratch;
// Keys are BIOS key words, scan code in the high byte and character in the low byte; a function
// key has character 0.
constexpr uint16_t keyF1 = 0x3B00;
// The grey cursor keys carry E0h where other extended keys have 0, and DOS must treat both as
// having no character.
constexpr uint16_t grayUp = 0x48E0;
constexpr uint16_t keyEnter = 0x1C0D;
constexpr uint16_t keyBackspace = 0x0E08;
constexpr uint16_t keyEsc = 0x011B;
constexpr uint16_t ctrlC = 0x2E03;

struct Console : ::testing::Test {
    DosMachine pc;

    // `dx` serves as the offset of a string for some functions and, through its low byte DL, as
    // the character or the FFh input request for others.
    pc::Registers dos(uint16_t ax, uint16_t dx = 0, uint16_t ds = scratch) {
        pc::Registers r{};
        r.ax = ax;
        r.dx = dx;
        r.ds = ds;
        return pc.call(0x21, r);
    }
    pc::Registers handle(uint16_t ax, uint16_t bx, uint16_t cx, uint16_t dx = 0) {
        pc::Registers r{};
        r.ax = ax;
        r.bx = bx;
        r.cx = cx;
        r.dx = dx;
        r.ds = scratch;
        return pc.call(0x21, r);
    }
};

TEST_F(Console, StringReachesTheHostAsUtf8) {
    pc.poke(scratch, 0x100, "caf\x82 \xC9\xCD\xBB\r\n$ignored");
    pc::Registers r = dos(0x0900, 0x100);
    EXPECT_EQ(pc.host, "café ╔═╗\r\n");
    EXPECT_EQ(r.al(), '$');
}

TEST_F(Console, StringWithoutDollarInItsSegmentWritesNothingAndSaysSo) {
    // Sixteen bytes from FFF0h end exactly at FFFFh, so the search meets the end of the segment
    // without finding a '$'.
    std::string noEnd(0x10, 'x');
    pc.poke(scratch, 0xFFF0, noEnd);
    pc.poke(scratch + 0x1000, 0, "$"); // just past the segment: DOS must not reach it
    dos(0x0900, 0xFFF0);
    EXPECT_EQ(pc.host, "");
    ASSERT_EQ(pc.warnings.size(), 1u);
    EXPECT_NE(pc.warnings[0].find("no '$'"), std::string::npos);
}

TEST_F(Console, EveryByteGoesThroughTheVideoBiosOnTheActivePage) {
    std::string seen;
    uint8_t page = 0xFF;
    pc.machine.routines.install({0xC000, 0x0100}, [&](pc::Registers& r) {
        if (r.ah() == 0x09) seen += char(r.al()); // written at the cursor, then it moves
        page = r.bh();
    });
    pc.machine.setVector(0x10, {0xC000, 0x0100});
    // 0462h in the BIOS data area holds the active page; DOS must pass that number in BH.
    pc.machine.memory.write8(0x462, 2);
    dos(0x0200, 'h');
    dos(0x0600, 'i');
    pc.poke(scratch, 0, "!!");
    handle(0x4000, 1, 2, 0);
    EXPECT_EQ(seen, "hi!!");
    EXPECT_EQ(page, 2);
    EXPECT_EQ(pc.host, "hi!!");
}

TEST_F(Console, TabsExpandToTheNextMultipleOfEight) {
    // From column 2 the tab adds six blanks to reach 8. The CR sets the column back to 0, so the
    // next tab adds eight.
    pc.poke(scratch, 0, "ab\tc\r\tX$");
    dos(0x0900, 0);
    EXPECT_EQ(pc.host, "ab      c\r        X");
}

TEST_F(Console, DirectInputNeverWaitsAndSplitsExtendedKeys) {
    pc::Registers r = dos(0x0600, 0xFF);
    EXPECT_TRUE(r.zero());
    EXPECT_EQ(pc.keyboard.waits(), 0);
    for (uint16_t key : {uint16_t(0x1E61), keyF1, grayUp})
        pc.bios.pressKey(key);
    std::vector<int> got;
    // The zero flag means that no key is ready. An extended key takes two calls, first 0 and then
    // its scan code: F1 gives 0, 3Bh.
    for (r = dos(0x0600, 0xFF); !r.zero(); r = dos(0x0600, 0xFF))
        got.push_back(r.al());
    EXPECT_EQ(got, (std::vector<int>{'a', 0, 0x3B, 0, 0x48}));
}

TEST_F(Console, ReadingWaitsForTheKeyAndEchoesOnlyWithFunction01) {
    pc.keyboard.type({0x1E61, 0x3062});
    EXPECT_EQ(dos(0x0800).al(), 'a');
    EXPECT_EQ(pc.host, "");
    EXPECT_EQ(dos(0x0100).al(), 'b');
    EXPECT_EQ(pc.host, "b");
    EXPECT_EQ(pc.keyboard.waits(), 2);
}

TEST_F(Console, CtrlCEndsTheProgramThroughTheDefaultHandler) {
    pc.keyboard.type({ctrlC});
    try {
        // The default handler ends the program by throwing ProgramExit through the interrupt call,
        // so a normal return is the failure.
        dos(0x0800);
        FAIL() << "Ctrl-C did not end the program";
    } catch (const ProgramExit&) {
    }
    EXPECT_EQ(pc.host, "^C\r\n");
}

// The handler is a plain function without captures, so its count lives at file level and the test
// sets it to 0 first.
int breakCalls = 0;
void countBreak() {
    ++breakCalls;
}

TEST_F(Console, CtrlCCallsTheProgramsHandlerThenTheReadGoesOn) {
    breakCalls = 0;
    pc::FarPointer handler = pc.machine.registerProgramHandler(countBreak);
    // Function 25h points vector 23h at DS:DX. The handler simply returns, and DOS then reads on
    // to the next key.
    dos(0x2523, handler.offset, handler.segment);
    pc.keyboard.type({ctrlC, 0x1E61});
    EXPECT_EQ(dos(0x0800).al(), 'a');
    EXPECT_EQ(breakCalls, 1);
}

TEST_F(Console, FunctionsWithoutBreakCheckingReturnCtrlC) {
    pc.keyboard.type({ctrlC});
    EXPECT_EQ(dos(0x0700).al(), 0x03);
    // Function 06h does not wait, so this key has to be in the buffer beforehand.
    pc.bios.pressKey(ctrlC);
    EXPECT_EQ(dos(0x0600, 0xFF).al(), 0x03);
}

TEST_F(Console, CtrlCWaitingInTheBufferBreaksOutput) {
    // The key is already waiting when the character is written: output checks for Ctrl-C too, not
    // just input.
    pc.bios.pressKey(ctrlC);
    EXPECT_THROW(dos(0x0200, 'x'), ProgramExit);
}

TEST_F(Console, BufferedInputEditsTheLine) {
    // The buffer's first byte is its size, the second receives the length without the CR, and the
    // text follows. Backspace removes the b, on the terminal by "\b \b", and F1 adds nothing,
    // which leaves "ac" with length 2.
    pc.keyboard.type({0x1E61, 0x3062, keyBackspace, 0x2E63, keyF1, keyEnter});
    pc.poke(scratch, 0, std::string("\x05", 1));
    dos(0x0A00, 0);
    EXPECT_EQ(pc.peek(scratch, 1, 4), "\x02"
                                      "ac\r");
    EXPECT_EQ(pc.host, "ab\b \bc\r");
}

TEST_F(Console, BufferedInputRingsWhenFullAndEscapeStartsOver) {
    // With room for two characters the c is refused with a bell. Escape prints a backslash, starts
    // a new line and drops "ab", so the d is the whole line.
    pc.keyboard.type({0x1E61, 0x3062, 0x2E63, keyEsc, 0x2064, keyEnter});
    pc.poke(scratch, 0, std::string("\x03", 1)); // two characters and the CR
    dos(0x0A00, 0);
    EXPECT_EQ(pc.peek(scratch, 1, 3), "\x01"
                                      "d\r");
    EXPECT_EQ(pc.host, "ab\a\\\r\nd\r");
}

TEST_F(Console, FlushDropsTypeAheadBeforeReading) {
    pc.bios.pressKey(0x1E61);
    pc.bios.pressKey(keyF1);
    // Keys given to `type` arrive when a read waits, after the flush, whereas `pressKey` puts them
    // into the buffer at once, where the flush drops them.
    pc.keyboard.type({0x3062});
    EXPECT_EQ(dos(0x0C08).al(), 'b');
    EXPECT_EQ(dos(0x0C00).al(), 0) << "no read function: flush only";
}

TEST_F(Console, HandleReadOfTheConsoleHandsOutOneEditedLine) {
    pc.keyboard.type({0x2368, 0x1769, keyEnter});
    std::string got;
    // The first read collects the line up to Enter and the following ones hand out its bytes
    // singly. DOS adds an LF to the CR, so two letters make four reads.
    for (int i = 0; i < 4; ++i) {
        pc::Registers r = handle(0x3F00, 0, 1, 0x10);
        ASSERT_FALSE(r.carry());
        ASSERT_EQ(r.ax, 1);
        got += pc.peek(scratch, 0x10, 1);
    }
    EXPECT_EQ(got, "hi\r\n");
    EXPECT_EQ(pc.host, "hi\r\n");
}

TEST_F(Console, StandardHandlesWriteTheConsoleOthersAreNotOpen) {
    pc.poke(scratch, 0, "out");
    struct Case {
        uint16_t handle;
        bool carry;
        uint16_t ax;
    };
    // Handles 1 and 2 both reach the console; one that is not open gives carry and error 6.
    for (Case c : {Case{1, false, 3}, Case{2, false, 3}, Case{5, true, 6}, Case{0xFFFF, true, 6}}) {
        pc::Registers r = handle(0x4000, c.handle, 3, 0);
        EXPECT_EQ(r.carry(), c.carry) << "handle " << c.handle;
        EXPECT_EQ(r.ax, c.ax) << "handle " << c.handle;
    }
    EXPECT_EQ(pc.host, "outout");
}

TEST_F(Console, WritesStopAtTheEndOfTheSegment) {
    pc.poke(scratch, 0xFFFE, "ok");
    // Just two bytes are left from FFFEh on, so the request for 100 is shortened and AX reports 2
    // instead of an error.
    pc::Registers r = handle(0x4000, 1, 100, 0xFFFE);
    EXPECT_EQ(r.ax, 2);
    EXPECT_EQ(pc.host, "ok");
    EXPECT_EQ(pc.warnings.size(), 1u);
}

TEST_F(Console, ConsoleHandlesAreCharacterDevices) {
    for (uint16_t h : {0, 1, 2}) {
        pc::Registers r = handle(0x4400, h, 0);
        EXPECT_FALSE(r.carry());
        EXPECT_EQ(r.dx & 0x0083, 0x0083) << "device, console input and output; handle " << h;
    }
    // Handle 7 is not open, so the query itself fails with error 6.
    EXPECT_EQ(handle(0x4400, 7, 0).ax, 6);
}

struct RedirectedInput : ::testing::Test {
    // `bytes` and `next` must stay declared before `pc`, whose configuration holds a lambda that
    // reads them through `this`.
    std::string bytes = "ab\r\ncd";
    std::size_t next = 0;
    DosMachine pc{hostInput()};

    DosConfig hostInput() {
        DosConfig config;
        config.hostStdin = [this] { return next < bytes.size() ? uint8_t(bytes[next++]) : -1; };
        return config;
    }

    pc::Registers call(uint16_t ax, uint16_t bx = 0, uint16_t cx = 0, uint16_t dx = 0) {
        pc::Registers r{};
        r.ax = ax;
        r.bx = bx;
        r.cx = cx;
        r.dx = dx;
        r.ds = scratch;
        return pc.call(0x21, r);
    }
};

TEST_F(RedirectedInput, HandleZeroReadsTheHostBytesUntilTheEnd) {
    // Unlike a console read, which stops at the end of a line, this one runs across the CR LF and
    // returns all six bytes.
    pc::Registers r = call(0x3F00, 0, 100, 0);
    EXPECT_EQ(r.ax, 6);
    EXPECT_EQ(pc.peek(scratch, 0, 6), "ab\r\ncd");
    r = call(0x3F00, 0, 100, 0);
    EXPECT_FALSE(r.carry());
    EXPECT_EQ(r.ax, 0) << "end of file";
    EXPECT_EQ(pc.keyboard.waits(), 0) << "the keyboard is not asked";
}

TEST_F(RedirectedInput, HandleZeroIsAReadOnlyFile) {
    pc::Registers r = call(0x4400, 0);
    EXPECT_FALSE(r.carry());
    EXPECT_EQ(r.dx & 0x0080, 0) << "not a device";
    EXPECT_EQ(call(0x4400, 1).dx & 0x0080, 0x0080) << "output is still the console";
    r = call(0x4000, 0, 1, 0);
    EXPECT_TRUE(r.carry());
    // Error 5 is access denied: the handle is open, but not for writing.
    EXPECT_EQ(r.ax, 5);
}

TEST_F(RedirectedInput, CharacterFunctionsReadItTooAndSeeCtrlZAtTheEnd) {
    std::string got;
    // One read more than the six bytes: with the input used up, function 08h returns Ctrl-Z
    // instead of waiting.
    for (int i = 0; i < 7; ++i)
        got += char(call(0x0800).al());
    EXPECT_EQ(got, "ab\r\ncd\x1A");
    EXPECT_TRUE(call(0x0600, 0, 0, 0xFF).zero()) << "nothing ready at the end";
    EXPECT_EQ(call(0x0B00).al(), 0);
}

TEST_F(RedirectedInput, BufferedInputTakesOneLineWithItsLineEnd) {
    pc.poke(scratch, 0, std::string("\x20", 1));
    call(0x0A00);
    EXPECT_EQ(pc.peek(scratch, 1, 4), "\x02"
                                      "ab\r");
    // The input ends after "cd" without a CR, yet the buffer still receives one, so the program
    // sees a complete line.
    call(0x0A00);
    EXPECT_EQ(pc.peek(scratch, 1, 4), "\x02"
                                      "cd\r")
        << "the LF after the CR went with it";
}

} // namespace
} // namespace vpc

namespace vpc {
namespace {

// What the host's terminal gets of a screen that clears, moves the cursor and colours.
TEST(ConsoleMirror, AnsiPassesTheSequencesTextOnlyTheCharactersNoneNothing) {
    // The same string goes out under each setting. The text setting drops the escape sequences but
    // keeps CR, LF and the bell, and both ansi and text turn C9h into the UTF-8 bytes of its
    // glyph.
    const struct {
        ConsoleMirror mirror;
        std::string host;
    } cases[] = {{ConsoleMirror::ansi, "\x1B[2J\x1B[5;9H\x1B[1;31mhi \xE2\x95\x94\x1B[0m\r\n\a"},
                 {ConsoleMirror::text, "hi \xE2\x95\x94\r\n\a"},
                 {ConsoleMirror::none, ""}};
    for (const auto& c : cases) {
        DosConfig config;
        config.consoleMirror = c.mirror;
        // The mirror setting is part of the configuration given at construction, so each case gets
        // a machine of its own.
        testing::DosMachine pc(config);
        pc.poke(scratch, 0, "\x1B[2J\x1B[5;9H\x1B[1;31mhi \xC9\x1B[0m\r\n\a$");
        pc::Registers r{};
        r.ax = 0x0900;
        r.ds = scratch;
        pc.call(0x21, r);
        EXPECT_EQ(pc.host, c.host) << int(c.mirror);
    }
}

} // namespace
} // namespace vpc
