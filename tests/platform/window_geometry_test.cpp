// Where the window goes and where the picture goes in it: whole scales, centred, the 4:3
// correction, and rooms too small for one whole scale.
#include "platform/frontend/window_geometry.h"

#include <gtest/gtest.h>

namespace vpc {
namespace {

TEST(WindowGeometry, TheFourToThreeCorrectionKeepsTheWidth) {
    EXPECT_EQ(shownSize({320, 200}, true), (Size{320, 240}));
    EXPECT_EQ(shownSize({720, 400}, true), (Size{720, 540}));
    EXPECT_EQ(shownSize({640, 350}, true), (Size{640, 480}));
    EXPECT_EQ(shownSize({640, 480}, true), (Size{640, 480}));
    EXPECT_EQ(shownSize({320, 200}, false), (Size{320, 200}));
}

TEST(WindowGeometry, TheFirstWindowIsTheLargestWholeScaleThatFitsCentred) {
    const struct {
        Size shown;
        Rect usable;
        Rect window;
    } cases[] = {
        {{640, 480}, {0, 0, 1024, 768}, {192, 144, 640, 480}},
        {{320, 240}, {0, 0, 1024, 768}, {32, 24, 960, 720}},
        {{320, 200}, {0, 0, 1024, 768}, {32, 84, 960, 600}},
        {{640, 480}, {0, 0, 1920, 1080}, {320, 60, 1280, 960}},
        {{720, 540}, {0, 0, 1280, 1024}, {280, 242, 720, 540}},
        // A panel at the top: the usable area starts lower.
        {{640, 480}, {0, 40, 1920, 1040}, {320, 80, 1280, 960}},
        // A second display to the right.
        {{640, 480}, {1920, 0, 1280, 1024}, {1920, 32, 1280, 960}},
        // Not even once: fitted, keeping the proportions.
        {{1024, 768}, {0, 0, 800, 600}, {0, 0, 800, 600}},
        {{1024, 768}, {0, 0, 800, 800}, {0, 100, 800, 600}},
        {{1024, 768}, {0, 0, 1000, 600}, {100, 0, 800, 600}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(windowPlacement(c.shown, c.usable), c.window)
            << c.shown.width << "x" << c.shown.height << " in " << c.usable.width << "x"
            << c.usable.height;
}

TEST(WindowGeometry, AResizedWindowLetterboxesTheLargestWholeScale) {
    const struct {
        Size shown;
        Size output;
        Rect area;
    } cases[] = {
        {{320, 240}, {960, 720}, {0, 0, 960, 720}},
        {{320, 240}, {1000, 1000}, {20, 140, 960, 720}},
        {{320, 240}, {1920, 1080}, {320, 60, 1280, 960}},
        {{640, 480}, {400, 300}, {0, 0, 400, 300}},
        {{640, 480}, {400, 400}, {0, 50, 400, 300}},
        {{640, 480}, {0, 0}, {0, 0, 0, 0}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(pictureArea(c.shown, c.output), c.area)
            << c.output.width << "x" << c.output.height;
}

} // namespace
} // namespace vpc
