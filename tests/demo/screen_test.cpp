// The Screen: mode set and palette, pixels, lines with their clipping and stepping rule,
// clearing, and Blocks to and from arrays.
#include "tests/demo/demo_pc.h"
#include "tests/demo/standard_palette.h"

#include <gtest/gtest.h>

#include <array>
#include <set>
#include <utility>
#include <vector>

namespace demo_test {
namespace {

using namespace demo;

using Pixel = std::pair<int, int>;

// The errors the drawing operations raise, by number: 5 "Illegal function call", 6 "Overflow",
// 9 "Subscript out of range".

// The pixels of the Screen that are not colour 0.
std::set<Pixel> LitPixels(DemoPc& pc) {
    std::set<Pixel> lit;
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 320; ++x)
            if (pc.pixel(x, y) != 0) lit.insert({x, y});
    return lit;
}

bool SameColour(const vpc::DacColour& a, std::tuple<int, int, int> b) {
    return a.red == std::get<0>(b) && a.green == std::get<1>(b) && a.blue == std::get<2>(b);
}

// ---- SetMode and the palette ----

TEST_F(ScreenTest, ModeSetShowsABlackScreenWithTheDrawingStateReset) {
    EXPECT_EQ(pc.videoMode(), 0x13);
    EXPECT_TRUE(LitPixels(pc).empty());
    EXPECT_EQ(ClipRectangle.left, 0);
    EXPECT_EQ(ClipRectangle.right, 319);
    EXPECT_EQ(ClipRectangle.top, 0);
    EXPECT_EQ(ClipRectangle.bottom, 199);
    EXPECT_EQ(GraphicsCursor.x, 160);
    EXPECT_EQ(GraphicsCursor.y, 100);
    EXPECT_EQ(TextCursor.row, 1);
    EXPECT_EQ(TextCursor.column, 1);
}

TEST_F(ScreenTest, ModeSetLoadsTheDefaultPalette) {
    struct Entry {
        int index;
        std::tuple<int, int, int> rgb;
    };
    for (const Entry& e :
         {Entry{0, {0, 0, 0}},      Entry{1, {0, 0, 42}},    Entry{6, {42, 21, 0}},
          Entry{8, {21, 21, 21}},   Entry{15, {63, 63, 63}}, Entry{16, {0, 0, 0}},
          Entry{23, {24, 24, 24}},  Entry{31, {63, 63, 63}}, Entry{32, {0, 0, 63}},
          Entry{36, {63, 0, 63}},   Entry{40, {63, 0, 0}},   Entry{44, {63, 63, 0}},
          Entry{48, {0, 63, 0}},    Entry{52, {0, 63, 63}},  Entry{54, {0, 31, 63}},
          Entry{55, {0, 16, 63}},   Entry{56, {31, 31, 63}}, Entry{104, {0, 0, 28}},
          Entry{141, {24, 28, 14}}, Entry{200, {8, 8, 16}},  Entry{247, {11, 12, 16}},
          Entry{248, {0, 0, 0}},    Entry{255, {0, 0, 0}}}) {
        EXPECT_TRUE(SameColour(pc.dac(e.index), e.rgb)) << "entry " << e.index;
        const DacColour& table = DefaultPalette.entry[e.index];
        EXPECT_TRUE(SameColour(vpc::DacColour{table.red, table.green, table.blue}, e.rgb))
            << "DefaultPalette entry " << e.index;
    }
    std::array<Rgb, 256> standard = StandardPalette();
    for (int i = 0; i < 256; ++i)
        EXPECT_TRUE(SameColour(pc.dac(i), standard[i])) << "entry " << i;
}

TEST_F(ScreenTest, ModeSetReloadsThePaletteWhateverWasWritten) {
    WriteDac(40, 1, 2, 3);
    SetMode(graphicsMode);
    EXPECT_TRUE(SameColour(pc.dac(40), {63, 0, 0}));
}

TEST_F(ScreenTest, ModeSetLoadsThePaletteItselfWhenTheBiosLeavesIt) {
    pc.call(0x10, 0x1201, 0x31); // mode sets leave the DAC as it is
    for (int i = 0; i < 256; ++i)
        WriteDac(int16_t(i), 1, 2, 3);
    SetMode(graphicsMode);
    std::array<Rgb, 256> standard = StandardPalette();
    for (int i = 0; i < 256; ++i)
        EXPECT_TRUE(SameColour(pc.dac(i), standard[i])) << "entry " << i;
}

TEST_F(ScreenTest, WriteDacRecoloursWithoutTouchingTheScreen) {
    PlotPixel(10, 10, 41);
    WriteDac(41, 30, 30, 30);
    EXPECT_TRUE(SameColour(pc.dac(41), {30, 30, 30}));
    EXPECT_EQ(pc.pixel(10, 10), 41);
    EXPECT_TRUE(SameColour(pc.dac(42), {63, 31, 0})) << "no other entry changes";
    WriteDac(7, 64 + 5, 127, -1);
    EXPECT_TRUE(SameColour(pc.dac(7), {5, 63, 63})) << "components are taken modulo 64";
}

// ---- Pixels ----

TEST_F(ScreenTest, PointsOutsideTheScreenDrawNothingButMoveTheCursor) {
    for (Pixel p : {Pixel{320, 5}, Pixel{-1, 5}, Pixel{5, 200}, Pixel{5, -1}, Pixel{-32768, 0}}) {
        PlotPixel(int16_t(p.first), int16_t(p.second), 7);
        EXPECT_EQ(GraphicsCursor.x, p.first);
        EXPECT_EQ(GraphicsCursor.y, p.second);
    }
    EXPECT_TRUE(LitPixels(pc).empty());
}

TEST_F(ScreenTest, PlotPixelTakesTheColoursLowByte) {
    struct Case {
        int16_t colour;
        uint8_t stored;
    };
    int16_t x = 0;
    for (Case c : {Case{7, 7}, Case{255, 255}, Case{256, 0}, Case{300, 44}, Case{-1, 255}}) {
        PlotPixel(x, 3, c.colour);
        EXPECT_EQ(pc.pixel(x, 3), c.stored) << "colour " << c.colour;
        EXPECT_EQ(ReadPixel(x, 3), c.stored);
        ++x;
    }
}

TEST_F(ScreenTest, ErasePixelSetsTheBackground) {
    PlotPixel(319, 199, 9);
    ErasePixel(319, 199);
    EXPECT_EQ(pc.pixel(319, 199), 0);
    EXPECT_EQ(GraphicsCursor.x, 319);
}

TEST_F(ScreenTest, ReadPixelOutsideTheScreenIsMinusOne) {
    EXPECT_EQ(ReadPixel(0, 200), -1);
    EXPECT_EQ(ReadPixel(320, 0), -1);
    EXPECT_EQ(ReadPixel(-1, 0), -1);
    EXPECT_EQ(ReadPixel(0, -1), -1);
    EXPECT_EQ(ReadPixel(0, 0), 0) << "an untouched pixel";
    EXPECT_EQ(ReadPixel(319, 199), 0);
    EXPECT_EQ(GraphicsCursor.x, 160) << "ReadPixel leaves the cursor";
}

// ---- Lines ----

struct LineCase {
    const char* name;
    int16_t x1, y1, x2, y2;
    std::vector<Pixel> pixels; // empty with `row` set: the whole row
    int row = -1;
};

TEST_F(ScreenTest, DrawLineSetsExactlyThePixelsOfItsRule) {
    const std::vector<LineCase> cases = {
        {"a full-width run ending beyond the edge", 0, 60, 320, 60, {}, 60},
        {"a run from beyond both edges", -50, 61, 400, 61, {}, 61},
        {"a single point", 5, 5, 5, 5, {{5, 5}}},
        {"a shallow line, minor steps a quarter pixel early",
         0,
         0,
         10,
         3,
         {{0, 0}, {1, 1}, {2, 1}, {3, 1}, {4, 1}, {5, 2}, {6, 2}, {7, 2}, {8, 3}, {9, 3}, {10, 3}}},
        {"the same line given from its other end",
         10,
         3,
         0,
         0,
         {{0, 0}, {1, 1}, {2, 1}, {3, 1}, {4, 1}, {5, 2}, {6, 2}, {7, 2}, {8, 3}, {9, 3}, {10, 3}}},
        {"a steep line",
         0,
         0,
         3,
         10,
         {{0, 0}, {1, 1}, {1, 2}, {1, 3}, {1, 4}, {2, 5}, {2, 6}, {2, 7}, {3, 8}, {3, 9}, {3, 10}}},
        {"a line rising to the right",
         0,
         3,
         10,
         0,
         {{0, 3}, {1, 2}, {2, 2}, {3, 2}, {4, 2}, {5, 1}, {6, 1}, {7, 1}, {8, 0}, {9, 0}, {10, 0}}},
        {"a vertical line drawn upward",
         7,
         14,
         7,
         10,
         {{7, 10}, {7, 11}, {7, 12}, {7, 13}, {7, 14}}},
        {"a diagonal clipped at the top-left corner",
         -10,
         -10,
         3,
         3,
         {{0, 0}, {1, 1}, {2, 2}, {3, 3}}},
        {"a diagonal clipped at the bottom-right corner",
         317,
         197,
         330,
         210,
         {{317, 197}, {318, 198}, {319, 199}}},
        {"wholly left of the Screen", -10, -5, -1, 20, {}},
        {"wholly below the Screen", 0, 200, 319, 250, {}},
        {"crossing outside past a corner", -5, 2, 2, -5, {}},
    };
    for (const LineCase& c : cases) {
        ClearScreen();
        DrawLine(c.x1, c.y1, c.x2, c.y2, 12);
        std::set<Pixel> expected(c.pixels.begin(), c.pixels.end());
        if (c.row >= 0)
            for (int x = 0; x < 320; ++x)
                expected.insert({x, c.row});
        EXPECT_EQ(LitPixels(pc), expected) << c.name;
        EXPECT_EQ(GraphicsCursor.x, c.x2) << c.name;
        EXPECT_EQ(GraphicsCursor.y, c.y2) << c.name;
    }
}

TEST_F(ScreenTest, DrawLineColourMinusOneIsTheForegroundColour) {
    DrawLine(0, 0, 3, 0, -1);
    EXPECT_EQ(pc.pixel(3, 0), 15);
    SetTextColour(77);
    DrawLine(0, 1, 3, 1, -1);
    EXPECT_EQ(pc.pixel(0, 1), 77);
    DrawLine(0, 2, 3, 2, 300);
    EXPECT_EQ(pc.pixel(0, 2), 44);
}

TEST_F(ScreenTest, DrawLineStyleDrawsOnlyThePatternsSetBits) {
    DrawLine(0, 50, 17, 50, 3, 0xC000);
    std::set<Pixel> expected = {{0, 50}, {1, 50}, {16, 50}, {17, 50}};
    EXPECT_EQ(LitPixels(pc), expected) << "the pattern starts again after 16 pixels";
}

TEST_F(ScreenTest, IntersectionsWhoseQuotientNeedsMoreThan15BitsOverflow) {
    EXPECT_EQ(ErrorOf([] { DrawLine(-1, -32768, 0, 32767, 1); }), 6);
}

TEST_F(ScreenTest, IntersectionsWithin15BitsDoNot) {
    EXPECT_EQ(ErrorOf([] { DrawLine(-1, -16384, 0, 16383, 1); }), 0);
    EXPECT_EQ(ErrorOf([] { DrawLine(-2, -32768, 0, 32767, 1); }), 0);
}

// ---- ClearScreen ----

TEST_F(ScreenTest, ClearScreenBlanksEverythingButKeepsThePalette) {
    DrawLine(0, 0, 319, 199, 5);
    DrawLine(0, 199, 319, 199, 6);
    WriteDac(5, 1, 2, 3);
    SetTextCursor(25, 3);
    PrintText(TextOf("X"));
    ClearScreen();
    EXPECT_TRUE(LitPixels(pc).empty());
    EXPECT_EQ(GraphicsCursor.x, 160);
    EXPECT_EQ(GraphicsCursor.y, 100);
    EXPECT_EQ(TextCursor.row, 1);
    EXPECT_EQ(TextCursor.column, 1);
    EXPECT_TRUE(SameColour(pc.dac(5), {1, 2, 3}));
}

// ---- Blocks ----

void DrawTestPattern() {
    for (int16_t y = 0; y < 40; ++y)
        DrawLine(60, y, 265, y, int16_t(1 + (y % 7)));
    for (int16_t x = 60; x < 266; x += 5)
        PlotPixel(x, int16_t(x % 37), 9);
}

TEST_F(ScreenTest, CaptureBlockTakesTheCornersInEitherOrder) {
    DrawTestPattern();
    static int16_t forward[8001], backward[8001];
    CaptureBlock(63, 2, 262, 34, forward);
    CaptureBlock(262, 34, 63, 2, backward);
    EXPECT_EQ(GraphicsCursor.x, 63);
    EXPECT_EQ(GraphicsCursor.y, 2);
    EXPECT_EQ(uint16_t(forward[0]), 1600);
    EXPECT_EQ(uint16_t(forward[1]), 33);
    EXPECT_EQ(std::vector<int16_t>(forward, forward + 3302),
              std::vector<int16_t>(backward, backward + 3302));
    const uint8_t* bytes = reinterpret_cast<const uint8_t*>(forward) + 4;
    for (int y = 0; y < 33; ++y)
        for (int x = 0; x < 200; ++x)
            ASSERT_EQ(bytes[y * 200 + x], pc.pixel(63 + x, 2 + y)) << x << "," << y;
}

TEST_F(ScreenTest, CaptureBlockFromALaterElementLeavesTheFirstOnes) {
    static int16_t array[20];
    for (int16_t& w : array)
        w = -1;
    PlotPixel(1, 1, 9);
    CaptureBlock(0, 0, 2, 2, array, 5);
    EXPECT_EQ(array[4], -1);
    EXPECT_EQ(array[5], 24);
    EXPECT_EQ(array[6], 3);
    EXPECT_EQ(reinterpret_cast<const uint8_t*>(array + 7)[4], 9) << "the middle pixel";
}

TEST_F(ScreenTest, CaptureBlockOffTheScreenReadsBackground) {
    static int16_t array[16];
    PlotPixel(0, 0, 9);
    CaptureBlock(-1, -1, 1, 0, array);
    const uint8_t* bytes = reinterpret_cast<const uint8_t*>(array) + 4;
    EXPECT_EQ(std::vector<int>(bytes, bytes + 6), (std::vector<int>{0, 0, 0, 0, 9, 0}));
}

TEST_F(ScreenTest, CaptureBlockRefusesAnArrayTooSmallOrAnElementOutsideIt) {
    static int16_t array[3302]; // room for 200 x 33 exactly
    EXPECT_EQ(ErrorOf([] { CaptureBlock(63, 2, 262, 34, array); }), 0);
    EXPECT_EQ(ErrorOf([] { CaptureBlock(63, 2, 262, 34, array, 1); }), 5);
    EXPECT_EQ(ErrorOf([] { CaptureBlock(63, 2, 262, 35, array); }), 5);
    EXPECT_EQ(ErrorOf([] { CaptureBlock(0, 0, 0, 0, array, 3302); }), 9);
    EXPECT_EQ(ErrorOf([] { CaptureBlock(0, 0, 0, 0, array, -1); }), 9);
}

TEST_F(ScreenTest, DrawBlockMustLieWhollyOnTheScreen) {
    DrawTestPattern();
    static int16_t logo[8001];
    CaptureBlock(63, 2, 262, 34, logo);
    struct Case {
        int16_t x, y;
        int error;
    };
    for (Case c : {Case{120, 10, 0}, Case{121, 10, 5}, Case{120, 167, 0}, Case{120, 168, 5},
                   Case{-1, 10, 5}, Case{10, -1, 5}, Case{-32768, 0, 5}, Case{32767, 0, 5}})
        EXPECT_EQ(ErrorOf([&] { DrawBlock(c.x, c.y, logo, DrawMode::Copy); }), c.error)
            << c.x << "," << c.y;
}

// The report's text goes to the top rows; the Block's place lies below them.
TEST_F(ScreenTest, DrawBlockThatFailsChangesNoPixel) {
    DrawTestPattern();
    static int16_t logo[8001];
    CaptureBlock(63, 2, 262, 34, logo);
    ClearScreen();
    bool blank = false;
    pc.keys.onWait = [&] {
        blank = true;
        for (int y = 60; y < 200; ++y)
            for (int x = 0; x < 320; ++x)
                blank = blank && pc.pixel(x, y) == 0;
    };
    EXPECT_EQ(ErrorOf([] { DrawBlock(121, 100, logo, DrawMode::Copy); }), 5);
    EXPECT_TRUE(blank);
}

TEST_F(ScreenTest, DrawBlockCopiesEveryPixelBorderIncluded) {
    DrawTestPattern();
    static int16_t logo[8001];
    CaptureBlock(63, 2, 262, 34, logo);
    std::vector<uint8_t> captured;
    for (int y = 2; y <= 34; ++y)
        for (int x = 63; x <= 262; ++x)
            captured.push_back(pc.pixel(x, y));
    ClearScreen();
    DrawLine(0, 10, 319, 10, 8); // under the Block: replaced, colour 0 included
    DrawBlock(120, 10, logo, DrawMode::Copy);
    EXPECT_EQ(GraphicsCursor.x, 120);
    EXPECT_EQ(GraphicsCursor.y, 10);
    std::vector<uint8_t> drawn;
    for (int y = 10; y < 43; ++y)
        for (int x = 120; x < 320; ++x)
            drawn.push_back(pc.pixel(x, y));
    EXPECT_EQ(drawn, captured);
    EXPECT_EQ(pc.pixel(119, 10), 8) << "left of the Block";
}

TEST_F(ScreenTest, DrawBlockOfTheScrollStripShiftsItOnePixelLeft) {
    for (int16_t x = 0; x < 320; ++x)
        PlotPixel(x, 100, int16_t(x % 200 + 1));
    static int16_t strip[3201];
    CaptureBlock(2, 96, 319, 104, strip);
    DrawBlock(1, 96, strip, DrawMode::Copy);
    EXPECT_EQ(pc.pixel(0, 100), 1) << "column 0 is not written";
    for (int x = 1; x <= 318; ++x)
        ASSERT_EQ(pc.pixel(x, 100), (x + 1) % 200 + 1) << x;
    EXPECT_EQ(pc.pixel(319, 100), 319 % 200 + 1) << "column 319 keeps its pixel";
}

TEST_F(ScreenTest, DrawBlockRefusesAHeaderThatClaimsMoreThanTheArrayHolds) {
    static int16_t array[10] = {8 * 4, 5}; // 4 x 5 needs 24 bytes, the array has 20
    EXPECT_EQ(ErrorOf([] { DrawBlock(0, 0, array, DrawMode::Copy); }), 5);
    EXPECT_EQ(ErrorOf([] { DrawBlock(0, 0, array, DrawMode::Copy, 10); }), 9);
}

// ---- Text mode ----

TEST_F(ServicesTest, DrawingNeedsTheScreen) {
    static int16_t block[16] = {8, 1};
    const std::vector<std::pair<const char*, std::function<void()>>> operations = {
        {"PlotPixel", [] { PlotPixel(0, 0, 1); }},
        {"ErasePixel", [] { ErasePixel(0, 0); }},
        {"ReadPixel", [] { ReadPixel(0, 0); }},
        {"DrawLine", [] { DrawLine(0, 0, 5, 0, 1); }},
        {"CaptureBlock", [] { CaptureBlock(0, 0, 1, 1, block); }},
        {"DrawBlock", [] { DrawBlock(0, 0, block, DrawMode::Copy); }},
    };
    for (const auto& [name, operation] : operations) {
        EXPECT_EQ(ErrorOf(operation), 5) << name << " before SetMode(13)";
        SetMode(graphicsMode);
        SetMode(textMode);
        EXPECT_EQ(ErrorOf(operation), 5) << name << " after SetMode(0)";
    }
}

TEST_F(ScreenTest, SetModeZeroGivesFortyColumnTextWithTheStandardAttributes) {
    SetTextCursor(5, 5);
    SetMode(textMode);
    EXPECT_EQ(pc.videoMode(), 0x01);
    EXPECT_EQ(pc.peek8(0x40, 0x89) & 0x90, 0x10) << "400 scan lines";
    EXPECT_EQ(TextCursor.row, 1);
    EXPECT_EQ(TextCursor.column, 1);
    const uint8_t standard[16] = {0, 1, 2, 3, 4, 5, 20, 7, 56, 57, 58, 59, 60, 61, 62, 63};
    for (uint8_t i = 0; i < 16; ++i) {
        pc::Registers r = pc.call(0x10, 0x1007, i);
        EXPECT_EQ(r.bh(), standard[i]) << "palette register " << int(i);
    }
    EXPECT_EQ(pc.call(0x10, 0x1008).bh(), 0) << "overscan";
}

TEST_F(ServicesTest, OtherModesAreIllegal) {
    EXPECT_EQ(ErrorOf([] { SetMode(1); }), 5);
}

} // namespace
} // namespace demo_test
