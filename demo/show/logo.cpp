// The lettering logo: drawn once from its table of runs, captured into a Block and then sent
// round an ellipse near the top of the Screen, one point per frame. The Block's background
// border wipes out the previous image, so the logo is never erased.
#include "demo/show/logo.h"

#include "demo/services/screen.h"
#include "demo/services/system.h"
#include "demo/show/palette.h"
#include "demo/show/show.h"

namespace demo {

int16_t LogoBlock[logoBlockWords];
int16_t SineTable[orbitPoints + 1];
int16_t CosineTable[orbitPoints + 1];

namespace {

constexpr int16_t logoRows = logoBottom - logoTop + 1;

// The dedicatee's name, one picture per letter: '1' (the darkest shade) to '7' (the palest),
// '.' for background. Light falls from the top left: each letter's top and left edges are
// the palest shade, its bottom and right edges the darkest, and the face darkens from the
// top of the logo to its foot.

// clang-format off
// "N"
constexpr const char* letterN[logoRows] = {
    "7777777777....................77777777",
    "77777777747...................77777741",
    "776666666647..................77666641",
    "7766666666647.................77666641",
    "77666666666647................77666641",
    "776666666666647...............77666641",
    "7655555555555537..............76555531",
    "76555555555555537.............76555531",
    "765555553555555537............76555531",
    "7655555313555555537...........76555531",
    "76555531.73555555537..........76555531",
    "76555531..73555555537.........76555531",
    "75444421...72444444427........75444421",
    "75444421....72444444427.......75444421",
    "75444421.....72444444427......75444421",
    "75444421......72444444427.....75444421",
    "75444421.......72444444427....75444421",
    "75444421........72444444427...75444421",
    "74333311.........71333333317..74333311",
    "74333311..........71333333317.74333311",
    "74333311...........7133333334743333311",
    "74333311............713333333433333311",
    "74333311.............71333333333333311",
    "74333311..............7133333333333311",
    "73222211...............712222222222211",
    "73222211................71222222222211",
    "73222211.................7122222222211",
    "73222211..................712222222211",
    "71111111...................71111111111",
    "71111111....................7111111111",
};

// "i"
constexpr const char* letterI[logoRows] = {
    ".777777.",
    "77777747",
    "77666641",
    "77666641",
    "77666641",
    "74444441",
    ".711111.",
    "........",
    "........",
    "........",
    "77777777",
    "76666631",
    "75444421",
    "75444421",
    "75444421",
    "75444421",
    "75444421",
    "75444421",
    "74333311",
    "74333311",
    "74333311",
    "74333311",
    "74333311",
    "74333311",
    "73222211",
    "73222211",
    "73222211",
    "73222211",
    "71111111",
    "71111111",
};

// "m"
constexpr const char* letterM[logoRows] = {
    "..................................................",
    "..................................................",
    "..................................................",
    "..................................................",
    "..................................................",
    "..................................................",
    "..................................................",
    "..................................................",
    "..................................................",
    "..................................................",
    ".777777777777777777777...777777777777777777.......",
    "766666666666666666666677766666666666666666677.....",
    "75444444444444444444445554444444444444444445577...",
    "754444444444444444444444444444444444444444444527..",
    "754444444444444444444444444444444444444444444421..",
    "7544444444222222222444444444444222222222444444427.",
    "7544444442111111111244444444442111111111244444421.",
    "7544444421.........724444444421.........7244444427",
    "743333311...........7433333311...........743333311",
    "74333311.............74333311.............74333311",
    "74333311.............74333311.............74333311",
    "74333311.............74333311.............74333311",
    "74333311.............74333311.............74333311",
    "74333311.............74333311.............74333311",
    "73222211.............73222211.............73222211",
    "73222211.............73222211.............73222211",
    "73222211.............73222211.............73222211",
    "73222211.............73222211.............73222211",
    "71111111.............71111111.............71111111",
    "71111111.............71111111.............71111111",
};

// "r"
constexpr const char* letterR[logoRows] = {
    "......................",
    "......................",
    "......................",
    "......................",
    "......................",
    "......................",
    "......................",
    "......................",
    "......................",
    "......................",
    "7777777777777777777...",
    "766666666666666666677.",
    "7544444444444444444527",
    "7544444444444444444421",
    "7544444444444444444421",
    "7544444444422224444421",
    "7544444422211112222221",
    "75444442111....7111111",
    "74333311..............",
    "74333311..............",
    "74333311..............",
    "74333311..............",
    "74333311..............",
    "74333311..............",
    "73222211..............",
    "73222211..............",
    "73222211..............",
    "73222211..............",
    "71111111..............",
    "71111111..............",
};

// "e"
constexpr const char* letterE[logoRows] = {
    "...............................",
    "...............................",
    "...............................",
    "...............................",
    "...............................",
    "...............................",
    "...............................",
    "...............................",
    "...............................",
    "...............................",
    "...........777777777...........",
    ".......77776666666667777.......",
    ".....775555444424444555577.....",
    "....75544442222122224444527....",
    "...754444421111.711124444427...",
    "..754444421.........724444427..",
    ".754444421...........754444427.",
    "754444421.............754444427",
    "7433333337777777777777433333311",
    "7433333311111111111111111111111",
    "7433333111111111111111111111111",
    "74333311.......................",
    "713333317......................",
    ".713333317.....................",
    "..712222217....................",
    "...712222237777.777777777777...",
    "....71122223333733333333111....",
    ".....711111222232222111111.....",
    ".......71111111111111111.......",
    "...........711111111...........",
};

// "l"
constexpr const char* letterL[logoRows] = {
    "77777777",
    "77777741",
    "77666641",
    "77666641",
    "77666641",
    "77666641",
    "76555531",
    "76555531",
    "76555531",
    "76555531",
    "76555531",
    "76555531",
    "75444421",
    "75444421",
    "75444421",
    "75444421",
    "75444421",
    "75444421",
    "74333311",
    "74333311",
    "74333311",
    "74333311",
    "74333311",
    "74333311",
    "73222211",
    "73222211",
    "73222211",
    "73222211",
    "71111111",
    "71111111",
};
// clang-format on

struct LogoLetter {
    int16_t column; // the letter's first column, counted from logoLeft
    const char* const* rows;
};

constexpr LogoLetter logoLetters[] = {
    {0, letterN}, {45, letterI}, {60, letterM}, {116, letterR}, {145, letterE}, {183, letterL},
};

constexpr int16_t WidthOf(const LogoLetter& letter) {
    int16_t width = 0;
    while (letter.rows[0][width] != 0)
        ++width;
    return width;
}

constexpr bool IsShade(char pixel) {
    return pixel >= '0' + logoDarkest && pixel <= '0' + logoPalest;
}

// Hands `take` the operations that draw the pictures, in drawing order: row by row, and
// within a row letter by letter, each run of one shade as one operation.
template <typename Take> constexpr void ForEachOperation(Take take) {
    for (int16_t row = 0; row < logoRows; ++row)
        for (const LogoLetter& letter : logoLetters) {
            const char* pixels = letter.rows[row];
            int16_t x = 0;
            while (pixels[x] != 0) {
                if (!IsShade(pixels[x])) {
                    ++x;
                    continue;
                }
                int16_t last = x;
                while (pixels[last + 1] == pixels[x])
                    ++last;
                int16_t left = int16_t(logoLeft + letter.column);
                take(LogoOperation{int16_t(logoTop + row), int16_t(left + x), int16_t(left + last),
                                   int16_t(pixels[x] - '0')});
                x = int16_t(last + 1);
            }
        }
}

// The pictures are well formed: rows of one width and of shades and background only,
// letters left to right with background between them (so that no run is split in two),
// and together they reach every edge of the logo's rectangle.
consteval bool PicturesFitTheLogo() {
    constexpr int16_t logoWidth = logoRight - logoLeft + 1;
    int16_t nextFree = 0;
    int16_t top = logoRows, bottom = -1, left = logoWidth, right = -1;
    for (const LogoLetter& letter : logoLetters) {
        int16_t width = WidthOf(letter);
        if (letter.column < nextFree) return false;
        nextFree = int16_t(letter.column + width + 1);
        for (int16_t row = 0; row < logoRows; ++row)
            for (int16_t x = 0; x <= width; ++x) {
                char pixel = letter.rows[row][x];
                int16_t column = int16_t(letter.column + x);
                if (x == width) {
                    if (pixel != 0) return false;
                } else if (IsShade(pixel)) {
                    top = row < top ? row : top;
                    bottom = row > bottom ? row : bottom;
                    left = column < left ? column : left;
                    right = column > right ? column : right;
                } else if (pixel != '.') {
                    return false;
                }
            }
    }
    return top == 0 && bottom == logoRows - 1 && left == 0 && right == logoWidth - 1;
}
static_assert(PicturesFitTheLogo());

constexpr int16_t CountOperations() {
    int16_t count = 0;
    ForEachOperation([&count](const LogoOperation&) { ++count; });
    return count;
}

constexpr int16_t operationCount = CountOperations();

struct DrawListTable {
    LogoOperation operation[operationCount + 1]; // 1-based
};

constexpr DrawListTable BuildDrawList() {
    DrawListTable table{};
    int16_t count = 0;
    ForEachOperation([&](const LogoOperation& operation) { table.operation[++count] = operation; });
    return table;
}

constexpr DrawListTable drawList = BuildDrawList();

// The orbit's angles are i * P / 180 with P the single nearest to 3.141592, not to pi.
constexpr float orbitPi = 3.141592f;
static_assert(__builtin_bit_cast(uint32_t, orbitPi) == 0x40490FD8u);
constexpr Real degreesPerHalfTurn = 180;
// Half the ellipse's width and height, in pixels.
constexpr Real orbitWidth = 59, orbitHeight = 21;
// The last angle's formulas give -1 and 21; the orbit uses these instead.
constexpr int16_t lastSine = 1, lastCosine = 20;

Real OrbitAngle(int16_t degrees) {
    return static_cast<Real>(degrees) * orbitPi / degreesPerHalfTurn;
}

} // namespace

constexpr int16_t logoOperationCount = operationCount;
constexpr const LogoOperation* LogoDrawList = drawList.operation;

// Only the sine or cosine is narrowed to a single; the angle and the product stay in
// extended precision.
void BuildOrbitTables() {
    for (int16_t i = 1; i <= orbitPoints; ++i) {
        float sine = ToSingle(Sine(OrbitAngle(i)));
        SineTable[i] = RoundToInt16(Floor(orbitWidth * sine));
    }
    for (int16_t i = 1; i <= orbitPoints; ++i) {
        float cosine = ToSingle(Cosine(OrbitAngle(i)));
        CosineTable[i] = RoundToInt16(Floor(orbitHeight * cosine));
    }
    SineTable[orbitPoints] = lastSine;
    CosineTable[orbitPoints] = lastCosine;
}

// On the freshly set, black Screen; the drawing is seen only while the start-up runs.
void DrawLogo() {
    for (int16_t i = 1; i <= logoOperationCount; ++i) {
        const LogoOperation& operation = LogoDrawList[i];
        if (operation.x1 == operation.x2)
            PlotPixel(operation.x1, operation.y, operation.colour);
        else
            DrawLine(operation.x1, operation.y, operation.x2, operation.y, operation.colour);
    }
    CaptureBlock(logoCaptureLeft, logoCaptureTop, logoCaptureRight, logoCaptureBottom, LogoBlock);
    ClearScreen();
}

// The first frame uses angle 1, and angle 360 is followed by angle 1 again.
void StepLogoOrbit() {
    int16_t& angle = ShowCounters.orbitAngle;
    angle = angle > orbitPoints - 1 ? int16_t(1) : int16_t(angle + 1);
    DrawBlock(int16_t(SineTable[angle] + orbitCentreX), int16_t(CosineTable[angle] + orbitCentreY),
              LogoBlock, DrawMode::Copy);
}

} // namespace demo
