// The Screen's modes, its palette and its single pixels.
#include "demo/services/screen.h"

#include "demo/services/layer.h"
#include "demo/services/system.h"
#include "platform/pc.h"

namespace demo {

namespace {

constexpr uint16_t dacWriteIndexPort = 0x3C8;
constexpr uint16_t dacDataPort = 0x3C9;
constexpr uint8_t dacComponentMask = 63;

constexpr ScreenRectangle wholeScreen{0, screenWidth - 1, 0, screenHeight - 1};

// The five levels of one ring of 24 hues in the default palette.
struct RingLevels {
    uint8_t a, b, c, d, m;
};

constexpr RingLevels paletteRings[9] = {
    {0, 16, 31, 47, 63}, {31, 39, 47, 55, 63}, {45, 49, 54, 58, 63},
    {0, 7, 14, 21, 28},  {14, 17, 21, 24, 28}, {20, 22, 24, 26, 28},
    {0, 4, 8, 12, 16},   {8, 10, 12, 14, 16},  {11, 12, 13, 15, 16},
};

constexpr uint8_t egaLevels[16][3] = {
    {0, 0, 0},    {0, 0, 42},   {0, 42, 0},   {0, 42, 42},  {42, 0, 0},   {42, 0, 42},
    {42, 21, 0},  {42, 42, 42}, {21, 21, 21}, {21, 21, 63}, {21, 63, 21}, {21, 63, 63},
    {63, 21, 21}, {63, 21, 63}, {63, 63, 21}, {63, 63, 63},
};

constexpr uint8_t greyLevels[16] = {0, 5, 8, 11, 14, 17, 20, 24, 28, 32, 36, 40, 45, 50, 56, 63};

// A ring runs blue to magenta to red to yellow to green to cyan and back to blue: one
// component at M, one at a, the third stepping through b, c, d.
constexpr void FillRing(DacColour* ring, RingLevels l) {
    const uint8_t up[5] = {l.a, l.b, l.c, l.d, l.m};
    for (int i = 0; i < 4; ++i) {
        ring[i] = {up[i], l.a, l.m};          // red rises
        ring[4 + i] = {l.m, l.a, up[4 - i]};  // blue falls
        ring[8 + i] = {l.m, up[i], l.a};      // green rises
        ring[12 + i] = {up[4 - i], l.m, l.a}; // red falls
        ring[16 + i] = {l.a, l.m, up[i]};     // blue rises
        ring[20 + i] = {l.a, up[4 - i], l.m}; // green falls
    }
}

constexpr PaletteTable BuildDefaultPalette() {
    PaletteTable table{};
    for (int i = 0; i < 16; ++i)
        table.entry[i] = {egaLevels[i][0], egaLevels[i][1], egaLevels[i][2]};
    for (int i = 0; i < 16; ++i)
        table.entry[16 + i] = {greyLevels[i], greyLevels[i], greyLevels[i]};
    for (int ring = 0; ring < 9; ++ring)
        FillRing(&table.entry[32 + ring * 24], paletteRings[ring]);
    return table; // 248..255 stay black
}

constexpr ScreenPoint CentreOf(ScreenRectangle r) {
    return {int16_t(r.left + (r.right - r.left + 1) / 2),
            int16_t(r.top + (r.bottom - r.top + 1) / 2)};
}

inline bool Clipped(int16_t x, int16_t y) {
    return x < ClipRectangle.left || x > ClipRectangle.right || y < ClipRectangle.top ||
           y > ClipRectangle.bottom;
}

inline uint16_t PixelOffset(int16_t x, int16_t y) {
    return uint16_t(y * screenWidth + x);
}

// Text row 25 lies outside the scrolling window; the Screen's own operations blank it.
void BlankLastTextRow() {
    layer::VideoBios(0x0600, 0, 24 << 8, uint16_t(24 << 8 | (layer::screenTextColumns - 1)));
}

void LoadDefaultPalette() {
    static_assert(sizeof(PaletteTable) == 768);
    pc::FarPointer table = pc::addressOf(&DefaultPalette, sizeof(PaletteTable));
    pc::Registers r{};
    r.ax = 0x1012;
    r.bx = 0;
    r.cx = 256;
    r.es = table.segment;
    r.dx = table.offset;
    pc::interrupt(0x10, r);
}

void ShowScreen() {
    layer::VideoBios(0x0013);
    layer::display = {13, 15, 0, layer::screenTextColumns, 25};
    TextCursor = {1, 1};
    BlankLastTextRow();
    ClipRectangle = wholeScreen;
    GraphicsCursor = CentreOf(ClipRectangle);
    LoadDefaultPalette();
}

// Colour text of the current width; a VGA first gets 400 scan lines for it.
void ShowText() {
    if (layer::startup.vga) layer::VideoBios(0x1202, 0x30);
    layer::VideoBios(layer::display.textColumns == 80 ? 0x0003 : 0x0001);
    layer::LoadStandardAttributes();
    layer::display = {0, 7, 0, layer::display.textColumns, 25};
    TextCursor = {1, 1};
}

void Plot(int16_t x, int16_t y, uint8_t colour) {
    GraphicsCursor = {x, y};
    if (!Clipped(x, y)) pc::write8(layer::screenSegment, PixelOffset(x, y), colour);
}

} // namespace

ScreenRectangle ClipRectangle = wholeScreen;
ScreenPoint GraphicsCursor = CentreOf(wholeScreen);
constinit const PaletteTable DefaultPalette = BuildDefaultPalette();

namespace layer {

DisplayState display = {0, 7, 0, 80, 25};

const uint8_t StandardAttributes[17] = {0, 1, 2, 3, 4, 5, 20, 7, 56, 57, 58, 59, 60, 61, 62, 63, 0};

void LoadStandardAttributes() {
    pc::FarPointer table = pc::addressOf(StandardAttributes, sizeof StandardAttributes);
    pc::Registers r{};
    r.ax = 0x1002;
    r.es = table.segment;
    r.dx = table.offset;
    pc::interrupt(0x10, r);
}

void RequireScreen(const void* failingCall) {
    if (!ScreenShown()) RunTimeError(error::illegalFunctionCall, failingCall);
}

} // namespace layer

void SetMode(int16_t mode) {
    if (mode == graphicsMode) {
        // Without a VGA there is no Screen to show.
        if (!layer::startup.vga) RunTimeError(error::illegalFunctionCall, DEMO_RETURN_ADDRESS());
        ShowScreen();
    } else if (mode == textMode) {
        ShowText();
    } else {
        RunTimeError(error::illegalFunctionCall, DEMO_RETURN_ADDRESS());
    }
}

void WriteDac(int16_t index, int16_t red, int16_t green, int16_t blue) {
    pc::out8(dacWriteIndexPort, uint8_t(index));
    pc::out8(dacDataPort, uint8_t(red & dacComponentMask));
    pc::out8(dacDataPort, uint8_t(green & dacComponentMask));
    pc::out8(dacDataPort, uint8_t(blue & dacComponentMask));
}

void PlotPixel(int16_t x, int16_t y, int16_t colour) {
    layer::RequireScreen(DEMO_RETURN_ADDRESS());
    Plot(x, y, uint8_t(colour));
}

void ErasePixel(int16_t x, int16_t y) {
    layer::RequireScreen(DEMO_RETURN_ADDRESS());
    Plot(x, y, layer::display.background);
}

int16_t ReadPixel(int16_t x, int16_t y) {
    layer::RequireScreen(DEMO_RETURN_ADDRESS());
    if (Clipped(x, y)) return -1;
    return pc::read8(layer::screenSegment, PixelOffset(x, y));
}

void ClearScreen() {
    if (!layer::ScreenShown()) {
        // In text mode the whole text screen is blanked in the text colours.
        uint8_t lastColumn = uint8_t(layer::display.textColumns - 1);
        layer::VideoBios(0x0600, uint16_t(layer::TextColour() << 8), 0,
                         uint16_t((layer::display.textRows - 1) << 8 | lastColumn));
        TextCursor = {1, 1};
        return;
    }
    layer::VideoBios(0x0600, 0, 0,
                     uint16_t((layer::textWindowRows - 1) << 8 | (layer::screenTextColumns - 1)));
    uint16_t width = uint16_t(ClipRectangle.right - ClipRectangle.left + 1);
    for (int16_t y = ClipRectangle.top; y <= ClipRectangle.bottom; ++y)
        pc::fill8(layer::screenSegment, PixelOffset(ClipRectangle.left, y),
                  layer::display.background, width);
    GraphicsCursor = CentreOf(ClipRectangle);
    BlankLastTextRow();
    TextCursor = {1, 1};
}

} // namespace demo
