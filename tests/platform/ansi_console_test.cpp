// The ANSI console driver behind DOS's console output: escape sequences acted on in text
// memory, the cursor, wrap and scroll, broken input, and the host terminal's copy.
#include "tests/platform/host_mirror_check.h"
#include "tests/platform/text_pc_fixture.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace vpc {
namespace {

using testing::Cell;
using testing::Place;
using testing::TextPc;

const std::string esc = "\x1B[";

struct AnsiConsole : ::testing::Test {
    TextPc pc;
};

TEST_F(AnsiConsole, CursorSequencesMoveTheCursorAndStopAtTheEdges) {
    struct Case {
        std::string bytes;
        Place at;
    };
    const Case cases[] = {
        {esc + "5;10H", {4, 9}},
        {esc + "5;10f", {4, 9}},
        {esc + "7H", {6, 0}},
        {esc + ";5H", {0, 4}},
        {esc + "0;0H", {0, 0}},
        {esc + "99;99H", {24, 79}},
        {esc + "99999999999999999999;3H", {24, 2}},
        {esc + "10;10H" + esc + "3A", {6, 9}},
        {esc + "A", {0, 0}},
        {esc + "10;10H" + esc + "0A", {8, 9}},
        {esc + "B", {1, 0}},
        {esc + "99B", {24, 0}},
        {esc + "5C", {0, 5}},
        {esc + "200C", {0, 79}},
        {esc + "10;10H" + esc + "4D", {9, 5}},
        {esc + "D", {0, 0}},
        {esc + "10;10H" + esc + "s" + esc + "H" + esc + "u", {9, 9}},
        {"abc", {0, 3}},
        {"ab\b", {0, 1}},
        {"\b", {0, 0}},
        {"ab\rX", {0, 1}},
        {"ab\n", {1, 2}},
        {"ab\a", {0, 2}},
    };
    for (const Case& c : cases) {
        pc.write(esc + "H" + c.bytes);
        EXPECT_EQ(pc.cursor(), c.at) << c.bytes.substr(1);
    }
}

TEST_F(AnsiConsole, SelectGraphicRenditionSetsTheAttributeOfWhatFollows) {
    struct Case {
        std::string bytes;
        uint8_t attribute;
    };
    const Case cases[] = {
        {"", 0x07},
        {esc + "31m", 0x04},
        {esc + "32m", 0x02},
        {esc + "33m", 0x06},
        {esc + "34m", 0x01},
        {esc + "35m", 0x05},
        {esc + "36m", 0x03},
        {esc + "30;47m", 0x70},
        {esc + "1;33;44m", 0x1E},
        {esc + "5;37;41m", 0xC7},
        {esc + "7m", 0x70},
        {esc + "1;7m", 0x78},
        {esc + "32;8m", 0x00},
        {esc + "1;32;44;8m", 0x11},
        {esc + "1;31m" + esc + "0m", 0x07},
        {esc + "1;31m" + esc + "m", 0x07},
        {esc + "1;31;;32m", 0x02},
        {esc + "1;5;7;8;31m" + esc + "22;25;27;28m", 0x04},
        {esc + "36;45m" + esc + "39;49m", 0x07},
        {esc + "4;2;31m", 0x04}, // underline and faint cannot show here
    };
    for (const Case& c : cases) {
        pc.write(esc + "0m" + esc + "H" + c.bytes + "X");
        EXPECT_EQ(pc.cell(0, 0), (Cell{'X', c.attribute})) << c.bytes.substr(1);
    }
}

TEST_F(AnsiConsole, PlainTextTakesTheCurrentAttributeNotTheCellsOne) {
    pc.fillScreen('.', 0x4E);
    pc.write("ok");
    EXPECT_EQ(pc.cell(0, 0), (Cell{'o', 0x07}));
    EXPECT_EQ(pc.cell(0, 2), (Cell{'.', 0x4E}));
}

TEST_F(AnsiConsole, EraseClearsItsPartInTheCurrentAttributeAndKeepsTheCursor) {
    struct Case {
        std::string bytes;
        int first, last; // cells (row * 80 + column) cleared
        Place cursorAfter;
    };
    const int at = 5 * 80 + 10;
    const Case cases[] = {
        {esc + "K", at, 5 * 80 + 79, {5, 10}}, {esc + "0K", at, 5 * 80 + 79, {5, 10}},
        {esc + "1K", 5 * 80, at, {5, 10}},     {esc + "2K", 5 * 80, 5 * 80 + 79, {5, 10}},
        {esc + "J", at, 25 * 80 - 1, {5, 10}}, {esc + "1J", 0, at, {5, 10}},
        {esc + "2J", 0, 25 * 80 - 1, {0, 0}},  {esc + "3J", 1, 0, {5, 10}},
        {esc + "9K", 1, 0, {5, 10}},
    };
    for (const Case& c : cases) {
        pc.fillScreen('x', 0x07);
        pc.write(esc + "6;11H" + esc + "44m" + c.bytes + esc + "0m");
        for (int i = 0; i < 25 * 80; ++i) {
            bool cleared = i >= c.first && i <= c.last;
            Cell want = cleared ? Cell{' ', 0x17} : Cell{'x', 0x07};
            ASSERT_EQ(pc.cell(i / 80, i % 80), want) << c.bytes.substr(1) << " cell " << i;
        }
        EXPECT_EQ(pc.cursor(), c.cursorAfter) << c.bytes.substr(1);
    }
}

TEST_F(AnsiConsole, TextWrapsAtTheEndOfTheLineAndScrollsAtTheBottom) {
    pc.write(std::string(80, 'a') + "b");
    EXPECT_EQ(pc.cell(1, 0).code, 'b');
    EXPECT_EQ(pc.cursor(), (Place{1, 1}));

    pc.write(esc + "2;1HSECOND" + esc + "25;80H" + esc + "44mAB");
    EXPECT_EQ(pc.rowText(0), "SECOND") << "the screen moved up one row";
    EXPECT_EQ(pc.cell(23, 79), (Cell{'A', 0x17}));
    EXPECT_EQ(pc.cell(24, 0), (Cell{'B', 0x17}));
    EXPECT_EQ(pc.cell(24, 1), (Cell{' ', 0x17})) << "the new row takes the current attribute";
    EXPECT_EQ(pc.cursor(), (Place{24, 1}));

    pc.write(esc + "0m\r\n");
    EXPECT_EQ(pc.rowText(23), "B");
    EXPECT_EQ(pc.cell(24, 0), (Cell{' ', 0x07}));
    EXPECT_EQ(pc.cursor(), (Place{24, 0}));
}

TEST_F(AnsiConsole, WrapOffKeepsOverwritingTheLastColumn) {
    for (std::string marker : {"=", "?", ""}) {
        pc.write(esc + "2J" + esc + marker + "7l" + std::string(79, 'a') + "bcd");
        EXPECT_EQ(pc.cell(0, 79).code, 'd') << marker;
        EXPECT_EQ(pc.rowText(1), "") << marker;
        EXPECT_EQ(pc.cursor(), (Place{0, 79})) << marker;
        pc.write(esc + marker + "7h" + "e");
        EXPECT_EQ(pc.cell(0, 79).code, 'e') << marker;
        EXPECT_EQ(pc.cursor(), (Place{1, 0})) << marker;
    }
}

TEST_F(AnsiConsole, StatusReportTypesTheCursorPosition) {
    pc.write(esc + "5;10H" + esc + "6n");
    std::string typed;
    for (;;) {
        pc::Registers r{};
        r.ax = 0x0100;
        r = pc.call(0x16, r);
        if (r.zero()) break;
        r.ax = 0x0000;
        typed += char(pc.call(0x16, r).al());
    }
    EXPECT_EQ(typed, "\x1B[05;10R");
    EXPECT_EQ(pc.rowText(4), "") << "nothing shows";
}

TEST_F(AnsiConsole, BrokenOrUnknownSequencesAreDroppedWithoutHarm) {
    struct Case {
        std::string bytes;
        std::string row;   // row 0 afterwards
        uint8_t attribute; // of cell 0
    };
    std::string many = esc;
    for (int i = 0; i < 20; ++i)
        many += "0;";
    const Case cases[] = {
        {"A" + esc + "3\rB", "B", 0x07},         // a control character breaks it off
        {esc + "31\x80X", "\x80X", 0x07},        // so does a byte of 80h and above
        {"\x1B\x1B[31mX", "X", 0x04},            // a second ESC starts over
        {"\x1B" + std::string("cX"), "X", 0x07}, // two-byte sequences are dropped
        {"\x1B\x01X", "\x01X", 0x07},            // an ESC before a control is dropped
        {esc + "?25hX", "X", 0x07},              // private modes are ignored
        {esc + "1 qX", "X", 0x07},               // intermediates: not understood
        {esc + "12;34ZX", "X", 0x07},            // unknown final
        {esc + "3<1mX", "X", 0x07},              // a marker in the middle
        {esc + "1:2mX", "X", 0x07},              // sub-parameters
        {esc + "=1mX", "X", 0x07},               // a marker before a non-mode command
        {esc + "0;0;0;0;31mX", "X", 0x04},       // several parameters
        {many + "31mX", "X", 0x07},              // parameters after the 16th are ignored
        {esc + std::string(200, '0') + "mX", std::string(72, '0') + "mX", 0x07},
    };
    for (const Case& c : cases) {
        pc.write(esc + "2J" + c.bytes);
        pc.write(esc + "0m");
        EXPECT_EQ(pc.rowText(0), c.row) << c.bytes.substr(1);
        EXPECT_EQ(pc.cell(0, 0).attribute, c.attribute) << c.bytes.substr(1);
    }
}

TEST_F(AnsiConsole, SequenceSplitAcrossWritesStillActs) {
    pc.write("\x1B");
    pc.write("[3");
    pc.write("1mX");
    EXPECT_EQ(pc.cell(0, 0), (Cell{'X', 0x04}));
    EXPECT_EQ(pc.host, "\x1B[31mX");
}

TEST_F(AnsiConsole, AnyBytesLeaveTheCursorOnTheScreen) {
    std::string bytes;
    uint32_t seed = 12345;
    for (int i = 0; i < 20000; ++i) {
        seed = seed * 1103515245u + 12345u;
        uint8_t byte = uint8_t(seed >> 16);
        // Escapes and digits often enough to reach every state.
        bytes += (byte & 0x0F) == 0 ? '\x1B' : (byte & 0x0F) == 1 ? '[' : char(byte);
    }
    for (std::size_t at = 0; at < bytes.size(); at += 4000)
        pc.write(std::string_view(bytes).substr(at, 4000));
    Place p = pc.cursor();
    EXPECT_TRUE(p.row >= 0 && p.row < 25 && p.column >= 0 && p.column < 80) << p;
    EXPECT_TRUE(pc.warnings.empty());
}

// Hostile bytes (escapes, brackets, digits and controls in plenty) reach the terminal only
// as the driver re-makes them: in the ansi mirror as whole known sequences, in the text
// mirror not at all.
TEST(AnsiConsoleMirror, HostileBytesReachTheTerminalOnlyAsSequencesTheDriverMade) {
    for (ConsoleMirror mirror : {ConsoleMirror::ansi, ConsoleMirror::text}) {
        DosConfig config;
        config.consoleMirror = mirror;
        TextPc pc(config);
        uint32_t seed = 777;
        for (int block = 0; block < 50; ++block) {
            std::string bytes;
            for (int i = 0; i < 4000; ++i) {
                seed = seed * 1103515245u + 12345u;
                uint8_t byte = uint8_t(seed >> 16);
                const char pick[] = {'\x1B', '[', ';', '5', '\x9B', '\x07', '\x00', 'm', 'H'};
                bytes += (byte & 0x07) == 0 ? pick[(byte >> 3) % sizeof pick] : char(byte);
            }
            pc.host.clear();
            pc.write(bytes);
            std::size_t at = testing::firstUnsafeMirrorByte(pc.host, mirror == ConsoleMirror::ansi);
            ASSERT_EQ(at, std::string::npos)
                << int(mirror) << ": " << pc.host.substr(at > 8 ? at - 8 : 0, 24);
        }
    }
}

TEST_F(AnsiConsole, EveryOutputFunctionGoesThroughTheDriver) {
    auto dos = [&](uint16_t ax, uint16_t dx) {
        pc::Registers r{};
        r.ax = ax;
        r.dx = dx;
        r.ds = TextPc::scratch;
        pc.call(0x21, r);
    };
    pc.write(esc + "31m");
    dos(0x0200, 'a');
    dos(0x0600, 'b');
    pc.poke(TextPc::scratch, 0x100, "c$");
    dos(0x0900, 0x100);
    pc::Registers r{};
    r.ax = 'd';
    pc.call(0x29, r);
    EXPECT_EQ(pc.rowText(0), "abcd");
    for (int column = 0; column < 4; ++column)
        EXPECT_EQ(pc.cell(0, column).attribute, 0x04) << column;
}

TEST_F(AnsiConsole, HostGetsUtf8AndTheSequencesItUnderstands) {
    struct Case {
        std::string bytes;
        std::string host;
    };
    const Case cases[] = {
        {"caf\x82 \xC9\xCD\xBB\r\n", "café ╔═╗\r\n"},
        {esc + "1;31mRed" + esc + "0m", "\x1B[1;31mRed\x1B[0m"},
        {esc + "m", "\x1B[m"},
        {esc + "5;10H" + esc + ";5f", "\x1B[5;10H\x1B[;5f"},
        {esc + "3A" + esc + "B" + esc + "2C" + esc + "D", "\x1B[3A\x1B[B\x1B[2C\x1B[D"},
        {esc + "2J" + esc + "K" + esc + "s" + esc + "u", "\x1B[2J\x1B[K\x1B[s\x1B[u"},
        // Clears the PC ignores, and the parameters it does not use, stay on the PC.
        {esc + "3J" + esc + "5;2J" + esc + "3K", ""},
        {esc + "1;3J" + esc + "2;9K" + esc + "4;5;6H" + esc + "3;1A",
         "\x1B[1J\x1B[2K\x1B[4;5H\x1B[3A"},
        {esc + "99999999H", "\x1B[9999H"},
        {esc + "6n", ""},
        {esc + "=7l" + esc + "?7h", ""},
        {esc + "?25h" + esc + "12Z", ""},
        {esc + "31\r\n", "\r\n"},
        {"\x1B" + std::string("c"), ""},
        {"\ra\tb", "\ra       b"}, // DOS expands the tab from its own column count
    };
    for (const Case& c : cases) {
        pc.host.clear();
        pc.write(c.bytes);
        EXPECT_EQ(pc.host, c.host) << c.bytes.substr(1);
    }
}

TEST_F(AnsiConsole, GraphicsModesDrawTheGlyphsInTheForegroundColour) {
    pc.setMode(0x13);
    pc.write(esc + "2;3H" + esc + "1;31m#" + esc + "0m");
    auto pixel = [&](int x, int y) { return pc.machine.memory.read8(0xA0000 + y * 320 + x); };
    int lit = 0, stray = 0;
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 320; ++x) {
            bool inCell = x >= 16 && x < 24 && y >= 8 && y < 16;
            uint8_t p = pixel(x, y);
            if (inCell && p == 0x0C) ++lit;
            if (!inCell && p != 0) ++stray;
        }
    EXPECT_GT(lit, 0);
    EXPECT_EQ(stray, 0);
    EXPECT_EQ(pc.cursor(), (Place{1, 3}));
}

} // namespace
} // namespace vpc
