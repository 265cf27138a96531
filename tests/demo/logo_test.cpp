// The logo: the orbit tables against their check values, the draw list's shape, the capture
// with its background border, and the orbit that leaves no trace of the previous image.
#include "demo/show/logo.h"
#include "tests/demo/show_fixture.h"

#include <gtest/gtest.h>

#include <set>
#include <utility>
#include <vector>

namespace demo_test {
namespace {

using namespace demo;

constexpr int blockWidth = 200, blockHeight = 33;
constexpr int orbitSteps = 360; // frames a whole orbit takes

class LogoTest : public ShowTest {
  protected:
    void SetUp() override {
        ShowTest::SetUp();
        memset(LogoBlock, 0, sizeof LogoBlock);
        BuildOrbitTables();
        SetUpPalette();
    }

    uint8_t BlockPixel(int x, int y) {
        return reinterpret_cast<const uint8_t*>(LogoBlock)[4 + y * blockWidth + x];
    }

    // The Screen shows the Block with its corner at (left, top) and nothing else.
    ::testing::AssertionResult ShowsOnlyTheBlockAt(int left, int top) {
        for (int y = 0; y < 200; ++y)
            for (int x = 0; x < 320; ++x) {
                bool inBlock =
                    x >= left && x < left + blockWidth && y >= top && y < top + blockHeight;
                uint8_t expected = inBlock ? BlockPixel(x - left, y - top) : 0;
                if (pc.pixel(x, y) != expected)
                    return ::testing::AssertionFailure()
                           << "pixel (" << x << ", " << y << ") is " << int(pc.pixel(x, y))
                           << ", not " << int(expected);
            }
        return ::testing::AssertionSuccess();
    }
};

// ---- The orbit tables ----

struct OrbitCheck {
    int degrees, sine, cosine;
};

TEST_F(LogoTest, TheOrbitTablesMatchTheirCheckValues) {
    for (const OrbitCheck& c :
         {OrbitCheck{1, 1, 20}, OrbitCheck{2, 2, 20}, OrbitCheck{30, 29, 18},
          OrbitCheck{45, 41, 14}, OrbitCheck{90, 59, 0}, OrbitCheck{91, 58, -1},
          OrbitCheck{179, 1, -21}, OrbitCheck{180, 0, -21}, OrbitCheck{181, -2, -21},
          OrbitCheck{269, -59, -1}, OrbitCheck{270, -59, -1}, OrbitCheck{271, -59, 0},
          OrbitCheck{359, -2, 20}, OrbitCheck{360, 1, 20}}) {
        EXPECT_EQ(SineTable[c.degrees], c.sine) << "angle " << c.degrees;
        EXPECT_EQ(CosineTable[c.degrees], c.cosine) << "angle " << c.degrees;
    }
}

TEST_F(LogoTest, TheOrbitTablesStayWithinTheEllipse) {
    std::set<int> sines, cosines;
    for (int i = 1; i <= orbitSteps; ++i) {
        sines.insert(SineTable[i]);
        cosines.insert(CosineTable[i]);
    }
    EXPECT_EQ(*sines.begin(), -59);
    EXPECT_EQ(*sines.rbegin(), 59);
    EXPECT_EQ(*cosines.begin(), -21);
    EXPECT_EQ(*cosines.rbegin(), 20);
}

// ---- The draw list ----

TEST(LogoDrawList, RunsAndPixelsInRowOrderWithinTheLogosRectangle) {
    ASSERT_GT(logoOperationCount, 0);
    std::set<std::pair<int, int>> drawn;
    int top = 200, bottom = -1, left = 320, right = -1;
    std::set<int> shades;
    for (int i = 1; i <= logoOperationCount; ++i) {
        const LogoOperation& op = LogoDrawList[i];
        SCOPED_TRACE(::testing::Message() << "operation " << i);
        ASSERT_LE(op.x1, op.x2);
        ASSERT_GE(op.colour, 1);
        ASSERT_LE(op.colour, 7);
        if (i > 1) {
            const LogoOperation& before = LogoDrawList[i - 1];
            ASSERT_TRUE(op.y > before.y || (op.y == before.y && op.x1 > before.x2))
                << "row by row, left to right";
            EXPECT_FALSE(op.y == before.y && op.x1 == before.x2 + 1 && op.colour == before.colour)
                << "a run of one colour is one operation";
        }
        for (int x = op.x1; x <= op.x2; ++x)
            EXPECT_TRUE(drawn.insert({x, op.y}).second) << "(" << x << ", " << op.y << ")";
        top = std::min<int>(top, op.y);
        bottom = std::max<int>(bottom, op.y);
        left = std::min<int>(left, op.x1);
        right = std::max<int>(right, op.x2);
        shades.insert(op.colour);
    }
    EXPECT_EQ(top, 3);
    EXPECT_EQ(bottom, 32);
    EXPECT_EQ(left, 66);
    EXPECT_EQ(right, 256);
    EXPECT_EQ(shades.size(), 7u) << "every shade is used";
}

// ---- Drawing and capture ----

TEST_F(LogoTest, TheCaptureHoldsTheDrawnLogoInsideABackgroundBorder) {
    std::vector<uint8_t> expected(blockWidth * blockHeight, 0);
    for (int i = 1; i <= logoOperationCount; ++i) {
        const LogoOperation& op = LogoDrawList[i];
        for (int x = op.x1; x <= op.x2; ++x)
            expected[(op.y - 2) * blockWidth + x - 63] = uint8_t(op.colour); // from (63, 2)
    }
    DrawLogo();
    EXPECT_EQ(uint16_t(LogoBlock[0]), 1600u);
    EXPECT_EQ(uint16_t(LogoBlock[1]), 33u);
    for (int y = 0; y < blockHeight; ++y)
        for (int x = 0; x < blockWidth; ++x) {
            ASSERT_EQ(BlockPixel(x, y), expected[y * blockWidth + x]) << x << ", " << y;
            bool border = x < 3 || x > 193 || y < 1 || y > 30;
            if (border) {
                ASSERT_EQ(BlockPixel(x, y), 0) << x << ", " << y;
            }
        }
}

TEST_F(LogoTest, TheStartUpDrawingIsClearedBeforeTheFirstFrame) {
    DrawLogo();
    EXPECT_TRUE(ShowsOnlyTheBlockAt(-1000, -1000)) << "the Screen is black";
    StepLogoOrbit();
    EXPECT_TRUE(ShowsOnlyTheBlockAt(60, 51)) << "the first frame shows it only at angle 1";
}

// ---- The orbit ----

TEST_F(LogoTest, EveryStepOfTheOrbitLeavesOnlyTheNewImage) {
    DrawLogo();
    for (int frame = 1; frame <= orbitSteps + 1; ++frame) {
        StepLogoOrbit();
        int angle = (frame - 1) % orbitSteps + 1;
        ASSERT_EQ(ShowCounters.orbitAngle, angle);
        ASSERT_TRUE(ShowsOnlyTheBlockAt(SineTable[angle] + 59, CosineTable[angle] + 31))
            << "frame " << frame;
    }
}

struct OrbitPoint {
    int angle, x, y;
};

TEST_F(LogoTest, TheOrbitRunsRoundTheEllipseAnticlockwise) {
    DrawLogo();
    std::vector<OrbitPoint> seen;
    for (int frame = 1; frame <= orbitSteps + 1; ++frame) {
        StepLogoOrbit();
        seen.push_back({ShowCounters.orbitAngle, GraphicsCursor.x, GraphicsCursor.y});
    }
    for (const OrbitPoint& p :
         {OrbitPoint{1, 60, 51}, OrbitPoint{90, 118, 31}, OrbitPoint{180, 59, 10},
          OrbitPoint{270, 0, 30}, OrbitPoint{359, 57, 51}, OrbitPoint{360, 60, 51}}) {
        EXPECT_EQ(seen[p.angle - 1].x, p.x) << "angle " << p.angle;
        EXPECT_EQ(seen[p.angle - 1].y, p.y) << "angle " << p.angle;
    }
    EXPECT_EQ(seen[orbitSteps].angle, 1) << "angle 360 is followed by angle 1";
    EXPECT_EQ(seen[orbitSteps].x, 60);
    EXPECT_EQ(seen[orbitSteps].y, 51);
}

TEST_F(LogoTest, TheLargestStepOfTheOrbitLeavesNoTrace) {
    DrawLogo();
    ShowCounters.orbitAngle = 358;
    StepLogoOrbit();
    ASSERT_TRUE(ShowsOnlyTheBlockAt(57, 51));
    StepLogoOrbit(); // three columns to the right
    EXPECT_TRUE(ShowsOnlyTheBlockAt(60, 51));
}

} // namespace
} // namespace demo_test
