// The starfield: the start tables from the generator, the order of a star's steps in a
// frame, the respawns with their overlapping pool pairs, the projection's rounding, the
// colour rule, and the pixels that block a star.
#include "demo/show/starfield.h"
#include "tests/demo/show_fixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace demo_test {
namespace {

using namespace demo;

// Fixture for driving StepStars with one or two stars under test: the tables start zeroed, stars 1
// to 200 are parked out of the way, and a test then overwrites the entries it needs. Index 0 of
// StarTable is not used by these tests.
class StarTest : public ShowTest {
  protected:
    void SetUp() override {
        ShowTest::SetUp();
        SetUpPalette();
        memset(StarTable, 0, sizeof StarTable);
        memset(StarPool, 0, sizeof StarPool);
        // Must follow the memset of StarTable, which would wipe the parked entries.
        ParkStars();
    }

    // Every star flies far off in a row of its own near the bottom of the window, each in a
    // column of its own for the first frames: out of the way of the star under test.
    static void ParkStars() {
        // A frame takes 10 off the depth before projecting, so the first one divides by 500: the
        // row is 150 + 15000 / 500 = 180, and star 200 lands at 160 + 75000 / 500 = 310. Depths
        // 490 and 480 put it at 313 and 316, but the fourth frame, at 470, reaches 320 and leaves
        // the window. Cases that count respawns therefore park the stars afresh.
        for (int i = 1; i <= 200; ++i)
            StarTable[i] = Star{(i - 100) * 750, 15000, 510, 0, 0, 0, 0, 0};
    }

    // A star that the next frame projects exactly onto (x, y) at the given depth.
    static void Aim(int i, int x, int y, int depth = 10) {
        // Inverts the projection, with the extra 10 for the step that comes first. For x = -1 at
        // depth 10, worldX is -1610 and -1610 / 10 + 160 gives -1 again. The whole entry is
        // replaced, so projected and the last position must be set after this call.
        StarTable[i] = Star{(x - 160) * depth, (y - 150) * depth, depth + 10, 0, 0, 0, 0, 0};
    }
};

// ---- The start tables ----

TEST_F(StarTest, TheStartTablesTakeTheirNumbersInOrder) {
    SeedRandom(45296.78125);
    FillStarTables();
    float after = NextRandom();

    StartProgram(); // the generator's start seed again
    SeedRandom(45296.78125);
    // The floor matters below zero: a draw of 0.499999 gives about -0.064, which must become -1
    // where a plain cast would give 0.
    auto x = [] { return int32_t(std::floor((long double)NextRandom() * 64000 - 32000)); };
    auto y = [] { return int32_t(std::floor((long double)NextRandom() * 40000 - 20000)); };
    for (int i = 1; i <= 202; ++i) {
        // The two initialisers run left to right, so x takes its number before y, the order under
        // test.
        int32_t wx = x(), wy = y();
        int32_t depth = int32_t(std::floor((long double)NextRandom() * 510));
        ASSERT_EQ(StarTable[i].worldX, wx) << "star " << i;
        ASSERT_EQ(StarTable[i].worldY, wy) << "star " << i;
        ASSERT_EQ(StarTable[i].depth, depth) << "star " << i;
        ASSERT_EQ(StarTable[i].projected, 0);
    }
    // 501 pairs fill entries 0 to 1001. With three numbers for each of 202 stars that makes 606 +
    // 1002 = 1608 draws, and the comparison with `after` fails if the fill takes one more or
    // fewer.
    for (int k = 0; k <= 1000; k += 2) {
        int32_t px = x(), py = y();
        ASSERT_EQ(StarPool[k], px) << "entry " << k;
        ASSERT_EQ(StarPool[k + 1], py) << "entry " << k + 1;
        ASSERT_GE(px, -32000);
        ASSERT_LE(px, 31999);
        ASSERT_GE(py, -20000);
        ASSERT_LE(py, 19999);
    }
    EXPECT_EQ(StarPool[1002], 0) << "never filled";
    EXPECT_EQ(NextRandom(), after) << "1608 numbers taken";
}

// ---- A star's steps ----

TEST_F(StarTest, TheFirstFrameErasesNothing) {
    PlotPixel(0, 0, 60);
    PlotPixel(5, 130, 9);
    // A last position alone must not cause an erase, since projected is still 0.
    StarTable[1].lastX = 5;
    StarTable[1].lastY = 130;
    StepStars();
    EXPECT_EQ(pc.pixel(0, 0), 60);
    EXPECT_EQ(pc.pixel(5, 130), 9);
}

TEST_F(StarTest, AStarProjectedButNeverPlottedErasesTheTopLeftPixelNextFrame) {
    StarTable[1] = Star{0, 0, 110, 0, 0, 0, 0, 0}; // (160, 150) at depths 100 and 90
    // The pixel at (160, 150) is occupied in both frames, so the star gets projected = 1 while
    // lastX and lastY keep their initial zeros.
    PlotPixel(0, 0, 60);
    PlotPixel(160, 150, 41);
    StepStars();
    EXPECT_EQ(StarTable[1].projected, 1);
    EXPECT_EQ(pc.pixel(0, 0), 60) << "not plotted, nothing erased yet";
    EXPECT_EQ(pc.pixel(160, 150), 41);
    StepStars();
    EXPECT_EQ(pc.pixel(0, 0), 0) << "the never-set last position is erased";
    EXPECT_EQ(pc.pixel(160, 150), 41);
}

TEST_F(StarTest, AStarThatComesTooCloseStartsAgainAndIsPlottedFarAwayAtOnce) {
    StarPool[1] = 5100;  // read as x by the first respawn
    StarPool[2] = -5100; // read as y
    // The step brings the depth to 0, which triggers the respawn. The new place is projected in
    // the same frame at the full 510, with no second step: 5100 / 510 = 10 gives column 170, and
    // -10 gives row 140.
    StarTable[1] = Star{1000, 1000, 10, 0, 0, 0, 0, 0};
    StepStars();
    const Star& s = StarTable[1];
    EXPECT_EQ(ShowCounters.poolCursor, 1);
    EXPECT_EQ(s.worldX, 5100);
    EXPECT_EQ(s.worldY, -5100);
    EXPECT_EQ(s.depth, 510);
    EXPECT_EQ(s.projected, 1);
    EXPECT_EQ(pc.pixel(170, 140), 38) << "the farthest colour";
    EXPECT_EQ(s.lastX, 170);
    EXPECT_EQ(s.lastY, 140);
}

// The cases put the window at columns 0 to 319 and rows 112 to 189, both ends included.
struct WindowCase {
    int x, y;
    int respawns;
};

TEST_F(StarTest, EachWindowEdgeItCrossesRespawnsTheStarOnce) {
    // The horizontal and vertical checks each respawn the star, so a corner such as (-1, 111)
    // advances the cursor twice and keeps the second pair, StarPool[2] and StarPool[3].
    for (const WindowCase& c :
         {WindowCase{-1, 150, 1}, WindowCase{320, 150, 1}, WindowCase{160, 111, 1},
          WindowCase{160, 190, 1}, WindowCase{-1, 111, 2}, WindowCase{320, 190, 2},
          WindowCase{320, 111, 2}, WindowCase{0, 112, 0}, WindowCase{319, 189, 0}}) {
        SCOPED_TRACE(::testing::Message() << "(" << c.x << ", " << c.y << ")");
        SetMode(graphicsMode);
        ParkStars();
        for (int k = 0; k < 8; ++k)
            StarPool[k] = 100 * (k + 1);
        // The checks below use the respawn count itself as the pool index, which holds only from
        // cursor 0.
        ShowCounters.poolCursor = 0;
        Aim(1, c.x, c.y);
        StarTable[1].lastX = 30;
        StarTable[1].lastY = 130;
        StepStars();
        const Star& s = StarTable[1];
        EXPECT_EQ(s.screenX, c.x) << "the projection stays as computed";
        EXPECT_EQ(s.screenY, c.y);
        EXPECT_EQ(ShowCounters.poolCursor, c.respawns);
        if (c.respawns == 0) {
            EXPECT_EQ(s.projected, 1);
            EXPECT_EQ(pc.pixel(c.x, c.y), 7) << "the nearest stars' colour";
            continue;
        }
        EXPECT_EQ(s.projected, 0);
        EXPECT_EQ(s.worldX, StarPool[c.respawns]);
        EXPECT_EQ(s.worldY, StarPool[c.respawns + 1]);
        EXPECT_EQ(s.depth, 510);
        // Marks the star's old last position: projected = 0 after the respawn must keep the next
        // frame from erasing it.
        PlotPixel(30, 130, 9);
        StepStars();
        EXPECT_EQ(pc.pixel(30, 130), 9) << "a star respawned after its projection is not erased";
        EXPECT_EQ(s.depth, 500);
        EXPECT_EQ(s.projected, 1);
    }
}

struct RoundCase {
    int worldX;
    int column;
};

TEST_F(StarTest, TheProjectionRoundsHalvesToEven) {
    // The depth steps to 10, so 5 gives 0.5 and stays at 160, while 15 gives 1.5 and goes to 162.
    // Rounding halves upwards would put the first at 161.
    for (const RoundCase& c : {RoundCase{5, 160}, RoundCase{15, 162}, RoundCase{-5, 160},
                               RoundCase{-15, 158}, RoundCase{6, 161}, RoundCase{-6, 159}}) {
        StarTable[1] = Star{c.worldX, 0, 20, 0, 0, 0, 0, 0};
        StepStars();
        EXPECT_EQ(StarTable[1].screenX, c.column) << c.worldX << " / 10";
    }
}

struct ColourCase {
    int depth; // after the frame's step
    int colour;
};

TEST_F(StarTest, TheColourDarkensWithDepth) {
    // The expected values follow 7 + depth / 16 in whole numbers: 255 gives 7 + 15 = 22. The pairs
    // 15/16, 31/32 and 495/496 sit on either side of a change.
    for (const ColourCase& c : {ColourCase{1, 7}, ColourCase{15, 7}, ColourCase{16, 8},
                                ColourCase{31, 8}, ColourCase{32, 9}, ColourCase{255, 22},
                                ColourCase{495, 37}, ColourCase{496, 38}, ColourCase{500, 38}}) {
        SetMode(graphicsMode);
        ParkStars();
        StarTable[1] = Star{0, 0, c.depth + 10, 0, 0, 0, 0, 0};
        StepStars();
        EXPECT_EQ(pc.pixel(160, 150), c.colour) << "depth " << c.depth;
    }
}

// ---- The pool ----

TEST_F(StarTest, RespawnsTakeOverlappingPairsAndTheCursorWraps) {
    SeedRandom(1234.5);
    FillStarTables();
    ShowCounters.poolCursor = 0;
    // The cursor advances before the read, so the first pair is entries 1 and 2 and the next 2 and
    // 3: one respawn's y is the next one's x. Running to 1005 passes the wrap at 1002.
    for (int n = 1; n <= 1003 + 2; ++n) {
        RespawnStar(1);
        int cursor = n % 1002; // 1, 2, ..., 1001, 0, 1, ...
        ASSERT_EQ(ShowCounters.poolCursor, cursor) << "respawn " << n;
        ASSERT_EQ(StarTable[1].worldX, StarPool[cursor]);
        ASSERT_EQ(StarTable[1].worldY, StarPool[cursor + 1]);
        ASSERT_EQ(StarTable[1].depth, 510);
        ASSERT_EQ(StarTable[1].projected, 0);
    }
}

TEST_F(StarTest, TheRespawnAtTheLastCursorReadsTheUnfilledEntry) {
    SeedRandom(1234.5);
    FillStarTables();
    // One below the last cursor: the first respawn reads entries 1001 and 1002, the latter still
    // zero from SetUp, and the second wraps to 0.
    ShowCounters.poolCursor = 1000;
    RespawnStar(7);
    EXPECT_EQ(ShowCounters.poolCursor, 1001);
    EXPECT_EQ(StarTable[7].worldX, StarPool[1001]);
    EXPECT_EQ(StarTable[7].worldY, 0);
    RespawnStar(7);
    EXPECT_EQ(ShowCounters.poolCursor, 0);
    EXPECT_EQ(StarTable[7].worldX, StarPool[0]);
    EXPECT_EQ(StarTable[7].worldY, StarPool[1]);
}

// ---- What blocks a star ----

TEST_F(StarTest, GreetingGlyphsBlockStarsEvenWhileTheyAreBlack) {
    SetTextColour(41);
    SetTextCursor(19, 12);
    PrintText(TextOf("Needed for this demo"));
    ASSERT_EQ(pc.dac(41).red, 0);
    std::vector<std::pair<int, int>> glyph, background;
    // Text row 19 and column 12 count from 1, so the 20 characters of 8 pixels start at (88, 144).
    // Pixels are sorted by colour index, as glyph and background may look alike while colour 41 is
    // black.
    for (int y = 144; y < 152; ++y)
        for (int x = 88; x < 248; ++x)
            (pc.pixel(x, y) == 41 ? glyph : background).push_back({x, y});
    ASSERT_FALSE(glyph.empty());
    Aim(1, glyph[0].first, glyph[0].second);
    Aim(2, background[0].first, background[0].second);
    StepStars();
    EXPECT_EQ(pc.pixel(glyph[0].first, glyph[0].second), 41);
    EXPECT_EQ(StarTable[1].lastX, 0) << "not plotted";
    EXPECT_EQ(pc.pixel(background[0].first, background[0].second), 7)
        << "the cells' background lets stars through";
}

TEST_F(StarTest, TheBarRowAtTheWindowsTopBlocksEveryStar) {
    DrawColourBars();
    // Stars 1 to 8 aim at columns 0, 40, ... 280 of row 112, which is inside the window, so only
    // the bar pixels can stop them.
    for (int x = 0; x < 320; x += 40)
        Aim(1 + x / 40, x, 112);
    StepStars();
    for (int x = 0; x < 320; ++x)
        EXPECT_EQ(pc.pixel(x, 112), 55) << x;
}

TEST_F(StarTest, OfTwoStarsOnOnePixelTheFirstIsPlotted) {
    Aim(1, 100, 120);     // colour 7
    Aim(2, 100, 120, 30); // colour 8
    StepStars();
    EXPECT_EQ(pc.pixel(100, 120), 7) << "the nearest stars' colour";
    EXPECT_EQ(StarTable[1].lastX, 100);
    EXPECT_EQ(StarTable[2].projected, 1);
    EXPECT_EQ(StarTable[2].lastX, 0) << "found the pixel taken";
}

TEST_F(StarTest, AStarsEraseCanClearWhatAnEarlierStarPlottedInTheSameFrame) {
    Aim(1, 100, 120);
    // Star 2 keeps its parked place and gets only a forged last position. Each star finishes its
    // erase and plot before the next begins, so star 2's erase comes after star 1's plot.
    StarTable[2].projected = 1; // last plotted at (100, 120), since erased by another
    StarTable[2].lastX = 100;
    StarTable[2].lastY = 120;
    StepStars();
    EXPECT_EQ(StarTable[1].lastX, 100) << "star 1 was plotted";
    EXPECT_EQ(pc.pixel(100, 120), 0) << "and star 2 erased it";
}

} // namespace
} // namespace demo_test
