// Whole frames of the show after the start-up: the start-up leaves the four colour bars and
// nothing else, and the four steps together keep to their areas of the Screen.
#include "demo/show/starfield.h"
#include "tests/demo/show_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace demo_test {
namespace {

using namespace demo;

// The four bars: their top rows and the colours of their nine rows, top to bottom.
struct Bar {
    int top;
    int colours[9];
};
constexpr Bar bars[] = {
    {0, {60, 61, 62, 63, 64, 63, 62, 61, 60}},
    {87, {65, 66, 67, 68, 69, 68, 67, 66, 65}},
    {104, {55, 56, 57, 58, 59, 58, 57, 56, 55}},
    {191, {50, 51, 52, 53, 54, 53, 52, 51, 50}},
};

// The colour of a bar row across the whole width; -1 outside the bars.
int BarColour(int y) {
    for (const Bar& bar : bars)
        if (y >= bar.top && y < bar.top + 9) return bar.colours[y - bar.top];
    return -1;
}

class ShowFrames : public ShowTest {
  protected:
    // The start-up as the program runs it, from a fixed clock reading.
    void SetUp() override {
        ShowTest::SetUp();
        memset(StarTable, 0, sizeof StarTable);
        StartShow(double(43200.0f));
    }
    void Frame() { StepFrame(); }
};

bool InGreetingCells(int x, int y) {
    return x >= 88 && x <= 247 && y >= 144 && y <= 151;
}

TEST_F(ShowFrames, TheStartUpLeavesTheFourBarsAndNothingElse) {
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 320; ++x)
            ASSERT_EQ(pc.pixel(x, y), std::max(0, BarColour(y))) << x << ", " << y;
    EXPECT_EQ(GraphicsCursor.x, 320) << "the last row drawn is the bottom bar's last,";
    EXPECT_EQ(GraphicsCursor.y, 199) << "a line that ends a pixel beyond the right edge";
}

TEST_F(ShowFrames, StarsStayInTheirWindowAndTheBarsStayWhole) {
    for (int frame = 1; frame <= 400; ++frame) {
        Frame();
        if (frame % 20 != 0) continue;
        SCOPED_TRACE(::testing::Message() << "frame " << frame);
        int stars = 0;
        for (int y = 0; y < 200; ++y)
            for (int x = 0; x < 320; ++x) {
                uint8_t pixel = pc.pixel(x, y);
                if (BarColour(y) >= 0) {
                    if (x == 0 && y == 0) {
                        // a star that was projected but never plotted erases the top corner
                        ASSERT_TRUE(pixel == 0 || pixel == 60);
                    } else {
                        ASSERT_EQ(pixel, BarColour(y)) << x << ", " << y;
                    }
                } else if (y >= 113 && y <= 189) {
                    bool star = pixel >= 7 && pixel <= 38; // the near stars' colour up to the far
                    bool glyph = pixel == 41 && InGreetingCells(x, y);
                    ASSERT_TRUE(pixel == 0 || star || glyph)
                        << x << ", " << y << " is " << int(pixel);
                    stars += star;
                } else if (y == 190 || y == 9 || (y >= 84 && y <= 86)) {
                    ASSERT_EQ(pixel, 0) << x << ", " << y;
                }
            }
        EXPECT_GT(stars, 50);
    }
}

} // namespace
} // namespace demo_test
