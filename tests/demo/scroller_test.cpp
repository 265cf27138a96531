// The greeting fader's timeline and its walk through the greeting lines; the scroller's
// timeline, its one-pixel shift and its walk through the letter.
#include "tests/demo/show_fixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace demo_test {
namespace {

using namespace demo;

class FaderTest : public ShowTest {
  protected:
    void SetUp() override {
        ShowTest::SetUp();
        SetUpPalette();
        ShowCounters.fadeLevel = 0;
        ShowCounters.fadeDirection = Rising;
    }
    int WrittenLevel() {
        vpc::DacColour c = pc.dac(41);
        EXPECT_TRUE(c.red == c.green && c.green == c.blue) << "a grey";
        return c.red;
    }
    bool GreetingRowEmpty() {
        for (int y = 144; y < 152; ++y)
            for (int x = 0; x < 320; ++x)
                if (pc.pixel(x, y) != 0) return false;
        return true;
    }
    bool ShowsGreeting(int index) { return TextAt(pc, 19, 12, GreetingLine(index), 41); }
};

// The level frame n writes: up from 0 to 41, 41 again, down to 0, 0 again; 84 frames a cycle.
int LevelOfFrame(int frame) {
    int m = (frame - 1) % 84 + 1;
    return m <= 42 ? std::min(m - 1, 41) : std::max(0, 84 - m);
}

TEST_F(FaderTest, EachLineIsPrintedBlackThenFadedUpAndDown) {
    for (int frame = 1; frame <= 3 * 84; ++frame) {
        StepGreetingFade();
        ASSERT_EQ(WrittenLevel(), LevelOfFrame(frame)) << "frame " << frame;
        int printed = frame / 84; // lines printed so far
        if (printed == 0)
            ASSERT_TRUE(GreetingRowEmpty()) << "frame " << frame;
        else
            ASSERT_TRUE(ShowsGreeting(printed)) << "frame " << frame;
        ASSERT_EQ(ShowCounters.greetingIndex, printed);
    }
}

struct FadeFrame {
    int frame, level;
    bool printed;
};

TEST_F(FaderTest, TheFirstLineIsPrintedInFrame84AndSeenFromFrame86) {
    std::vector<FadeFrame> frames = {{41, 40, false}, {42, 41, false}, {43, 41, false},
                                     {44, 40, false}, {83, 1, false},  {84, 0, true},
                                     {85, 0, true},   {86, 1, true},   {87, 2, true}};
    int frame = 0;
    for (const FadeFrame& f : frames) {
        while (frame < f.frame) {
            StepGreetingFade();
            ++frame;
        }
        EXPECT_EQ(WrittenLevel(), f.level) << "frame " << f.frame;
        EXPECT_EQ(ShowsGreeting(1), f.printed) << "frame " << f.frame;
    }
}

TEST_F(FaderTest, AfterTheClosingRuleComesTheFirstLineAgain) {
    ShowCounters.fadeDirection = Falling;
    ShowCounters.greetingIndex = 29;
    StepGreetingFade();
    EXPECT_EQ(ShowCounters.greetingIndex, 30);
    EXPECT_TRUE(ShowsGreeting(30));
    EXPECT_EQ(GreetingLine(30), "--------------------");
    ShowCounters.fadeDirection = Falling;
    StepGreetingFade();
    EXPECT_EQ(ShowCounters.greetingIndex, 1);
    EXPECT_TRUE(ShowsGreeting(1)) << "the rule's cells are all replaced, spaces included";
    EXPECT_EQ(ShowCounters.fadeDirection, Rising);
    EXPECT_EQ(ShowCounters.fadeLevel, 0);
}

TEST_F(FaderTest, AFullPassShowsEveryLineInTurn) {
    for (int index = 1; index <= 2 * 30 + 1; ++index) {
        for (int frame = 0; frame < 84; ++frame)
            StepGreetingFade();
        int expected = (index - 1) % 30 + 1;
        ASSERT_EQ(ShowCounters.greetingIndex, expected);
        ASSERT_TRUE(ShowsGreeting(expected)) << "line " << expected;
    }
}

// ---- The scroller ----

class ScrollerTest : public ShowTest {
  protected:
    void SetUp() override {
        ShowTest::SetUp();
        SetUpPalette();
        DrawColourBars();
        ShowCounters.scrollLineIndex = 1;
    }
    void Frames(int count) {
        for (int i = 0; i < count; ++i)
            StepScroller();
    }
    uint8_t Letter(int line, int position) { return uint8_t(ScrollLines[line][position - 1]); }
    // The strip's rows as they stand.
    std::vector<uint8_t> Strip() {
        std::vector<uint8_t> pixels;
        for (int y = 96; y <= 104; ++y)
            for (int x = 0; x < 320; ++x)
                pixels.push_back(pc.pixel(x, y));
        return pixels;
    }
};

TEST_F(ScrollerTest, TheFirstCharacterEntersInFrame10AndMovesACellIn8Frames) {
    Frames(9);
    EXPECT_EQ(ShowCounters.scrollStepCount, 9);
    EXPECT_EQ(ShowCounters.scrollCharIndex, 0) << "nothing printed yet";
    for (int x = 0; x < 320; ++x)
        ASSERT_EQ(pc.pixel(x, 100), 0) << x;
    Frames(1); // frame 10
    uint8_t first = Letter(1, 1);
    ASSERT_NE(first, ' ') << "the letter starts with a visible character";
    EXPECT_TRUE(GlyphAt(pc, 312, 96, first, 54));
    for (int shifts = 1; shifts <= 8; ++shifts) { // frames 11..18
        Frames(1);
        EXPECT_TRUE(GlyphAt(pc, 312 - shifts, 96, first, 54)) << "after " << shifts << " shifts";
    }
    for (int y = 96; y < 104; ++y) // frame 18: the glyph's last column repeated to the edge
        for (int x = 312; x < 320; ++x)
            EXPECT_EQ(pc.pixel(x, y), pc.pixel(311, y)) << x << ", " << y;
    Frames(1); // frame 19
    EXPECT_TRUE(GlyphAt(pc, 312, 96, Letter(1, 2), 54));
    EXPECT_TRUE(GlyphAt(pc, 304, 96, first, 54)) << "edge to edge";
}

TEST_F(ScrollerTest, AShiftMovesTheStripOnePixelLeftAndKeepsItsEdgeColumns) {
    for (int16_t y = 96; y <= 103; ++y)
        for (int16_t x = 0; x < 320; ++x)
            PlotPixel(x, y, int16_t(1 + (x * 7 + y) % 200));
    std::vector<uint8_t> before = Strip();
    Frames(1);
    std::vector<uint8_t> after = Strip();
    for (int row = 0; row < 9; ++row)
        for (int x = 0; x < 320; ++x) {
            int source = (x == 0 || x == 319) ? x : x + 1;
            ASSERT_EQ(after[row * 320 + x], before[row * 320 + source]) << x << ", " << 96 + row;
        }
}

TEST_F(ScrollerTest, TheLeftColumnStaysBlackAndTheBarRowUnchanged) {
    std::vector<uint8_t> bar;
    for (int x = 0; x < 320; ++x)
        bar.push_back(pc.pixel(x, 104));
    for (int frame = 1; frame <= 9 * 45; ++frame) {
        StepScroller();
        for (int y = 96; y <= 103; ++y)
            ASSERT_EQ(pc.pixel(0, y), 0) << "frame " << frame;
        for (int x = 0; x < 320; ++x)
            ASSERT_EQ(pc.pixel(x, 104), bar[x]) << "frame " << frame;
    }
}

struct ScrollWrap {
    int line, position; // the character last printed
    int nextLine, nextPosition;
};

TEST_F(ScrollerTest, TheLetterRunsOnAcrossLinesAndStartsAgainAfterTheLast) {
    for (const ScrollWrap& w : {ScrollWrap{1, 199, 1, 200}, ScrollWrap{5, 200, 6, 1},
                                ScrollWrap{28, 200, 29, 1}, ScrollWrap{29, 200, 1, 1}}) {
        ShowCounters.scrollStepCount = 9;
        ShowCounters.scrollLineIndex = int16_t(w.line);
        ShowCounters.scrollCharIndex = int16_t(w.position);
        StepScroller();
        EXPECT_EQ(ShowCounters.scrollLineIndex, w.nextLine);
        EXPECT_EQ(ShowCounters.scrollCharIndex, w.nextPosition);
        EXPECT_EQ(ShowCounters.scrollStepCount, 1);
        EXPECT_TRUE(GlyphAt(pc, 312, 96, Letter(w.nextLine, w.nextPosition), 54))
            << "after line " << w.line << ", character " << w.position;
    }
}

} // namespace
} // namespace demo_test
