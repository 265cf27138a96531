// The starfield below the scroller. Every frame each star comes 10 units nearer and is
// projected around (160, 150); a star that comes too close or leaves the star window starts
// again far away, at the next position of a pool made at start-up. A star is drawn as one
// pixel, only where the Screen shows background, in a colour that darkens with depth.
#include "demo/show/starfield.h"

#include "demo/services/screen.h"
#include "demo/services/system.h"
#include "demo/show/palette.h"
#include "demo/show/show.h"

namespace demo {

Star StarTable[starTableEntries + 1];
int32_t StarPool[starPoolEntries];

namespace {

// The ranges of the positions in space: x in -32000..31999, y in -20000..19999.
constexpr Real rangeX = 64000, lowestX = 32000;
constexpr Real rangeY = 40000, lowestY = 20000;
constexpr Real startDepths = 510;
constexpr int16_t lastPoolPair = 1000;

// The projection centre, and the colour rule's step of depths and first colour.
constexpr double centreX = 160.0, centreY = 150.0;
constexpr double depthsPerColour = 16.0;
constexpr double nearestColour = nearStarColour;

int32_t RandomX() {
    return RoundToInt32(Floor(NextRandom() * rangeX - lowestX));
}

int32_t RandomY() {
    return RoundToInt32(Floor(NextRandom() * rangeY - lowestY));
}

int16_t Project(int32_t world, int32_t depth, double centre) {
    return RoundToInt16(Divide(world, depth) + centre);
}

} // namespace

// 3 numbers for each of the 202 stars, then 2 for each of the 501 pairs of the pool.
void FillStarTables() {
    for (int16_t i = 1; i <= starTableEntries; ++i) {
        Star& star = StarTable[i];
        star.worldX = RandomX();
        star.worldY = RandomY();
        star.depth = RoundToInt32(Floor(NextRandom() * startDepths));
    }
    for (int16_t k = 0; k <= lastPoolPair; k = int16_t(k + 2)) {
        StarPool[k] = RandomX();
        StarPool[k + 1] = RandomY();
    }
}

// The cursor moves on by one entry, so every other respawn takes its x from a y entry and
// its y from an x entry; the respawn at the last cursor reads the never-filled entry 1002.
void RespawnStar(int16_t i) {
    Star& star = StarTable[i];
    star.projected = 0;
    int16_t& cursor = ShowCounters.poolCursor;
    cursor = cursor > lastPoolCursor - 1 ? int16_t(0) : int16_t(cursor + 1);
    star.worldX = StarPool[cursor];
    star.worldY = StarPool[cursor + 1];
    star.depth = respawnDepth;
}

// Each star goes through every step before the next star begins, so a star may erase a
// pixel that a lower-numbered star plotted in the same frame.
void StepStars() {
    for (int16_t i = 1; i <= starCount; ++i) {
        Star& star = StarTable[i];
        if (star.projected == 1) ErasePixel(star.lastX, star.lastY);
        star.depth -= depthStep;
        if (star.depth <= 0) RespawnStar(i);
        star.screenX = Project(star.worldX, star.depth, centreX);
        star.screenY = Project(star.worldY, star.depth, centreY);
        star.projected = 1;
        // Each test that fails respawns the star once more; none recomputes the projection.
        if (star.screenX < starWindowLeft) RespawnStar(i);
        if (star.screenX > starWindowRight) RespawnStar(i);
        if (star.screenY < starWindowTop) RespawnStar(i);
        if (star.screenY > starWindowBottom) RespawnStar(i);
        if (star.projected == 1 && ReadPixel(star.screenX, star.screenY) == 0) {
            int16_t starColour =
                RoundToInt16(Floor(Divide(star.depth, depthsPerColour)) + nearestColour);
            PlotPixel(star.screenX, star.screenY, starColour);
            star.lastX = star.screenX;
            star.lastY = star.screenY;
        }
    }
}

} // namespace demo
