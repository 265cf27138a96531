// The CGA's picture from its registers: the 6845 gives the size and the address counter
// (a word, two bytes, each character clock), the mode control register text or graphics
// and the resolution, the colour select register the graphics colours.
//
// Text: character and attribute at counter x 2, 8 x 8 glyphs of the character ROM, the
// attribute's RGBI colours (bit 7 blinks when mode control bit 5 says so). Graphics: the
// row scan counter's bit 0 picks the 8 KB half; 640 x 200 shows a set bit in the colour
// select's foreground colour (bright white as the BIOS sets it) and a clear one black;
// 320 x 200 takes two bits a pixel from one of the two palettes, or from the third (cyan,
// red, white) while mode control bit 2 turns the colour burst off.
#include "platform/cga/cga_adapter.h"

#include <algorithm>
#include <array>

namespace vpc {

namespace {

void put(RgbImage& out, int x, int y, CgaAdapter::Rgb c) {
    uint8_t* p = &out.rgb[(std::size_t(y) * out.width + x) * 3];
    p[0] = c.r;
    p[1] = c.g;
    p[2] = c.b;
}

} // namespace

void CgaAdapter::render(RgbImage& out) {
    if (graphics())
        renderGraphics(out);
    else
        renderText(out);
    blankUnlessVideoEnabled(out);
}

void CgaAdapter::renderText(RgbImage& out) {
    const Mc6845& c = crtc();
    unsigned columns = c.charactersShown(), rows = c.rowsShown(), lines = c.scanLinesPerRow();
    startFrame(out, int(columns * 8), int(rows * lines));
    std::span<const uint8_t> ram = memory();
    const auto& glyphs = fonts().glyphs8x8;
    bool blink = modeControl() & 0x20;
    bool blinkHidden = blinkingTextHidden();
    bool cursorOn = cursorShown();
    for (unsigned row = 0; row < rows; ++row)
        for (unsigned column = 0; column < columns; ++column) {
            uint32_t counter = c.startAddress() + row * columns + column;
            uint32_t at = (counter * 2) & (memoryBytes - 1);
            uint8_t code = ram[at], attribute = ram[at + 1];
            unsigned foreground = attribute & 0x0F, background = attribute >> 4;
            bool hidden = false;
            if (blink) {
                background &= 7;
                hidden = (attribute & 0x80) && blinkHidden;
            }
            bool cursorCell = cursorOn && (counter & 0x3FFF) == c.cursorAddress();
            for (unsigned line = 0; line < lines; ++line) {
                uint8_t bits = hidden ? 0 : glyphs[code * 8 + (line & 7)];
                if (cursorCell && line >= c.cursorFirstLine() && line <= c.cursorLastLine())
                    bits = 0xFF;
                for (unsigned x = 0; x < 8; ++x)
                    put(out, int(column * 8 + x), int(row * lines + line),
                        rgbi((bits & (0x80u >> x)) ? foreground : background));
            }
        }
}

void CgaAdapter::renderGraphics(RgbImage& out) {
    const Mc6845& c = crtc();
    unsigned clocks = c.charactersShown(), lines = c.scanLinesPerRow();
    unsigned height = c.rowsShown() * lines;
    bool high = highResolution();
    startFrame(out, int(clocks * (high ? 16 : 8)), int(height));
    std::span<const uint8_t> ram = memory();
    Rgb background = rgbi(colourSelect_ & 0x0F);
    Rgb foreground = rgbi(colourSelect_ & 0x0F);
    unsigned bright = (colourSelect_ & 0x10) ? 8 : 0;
    std::array<Rgb, 4> palette = {background, rgbi(2 + bright), rgbi(4 + bright), rgbi(6 + bright)};
    // Without the burst (meant for a black-and-white composite monitor) an RGB monitor shows
    // the third palette, whichever one the colour select names.
    if (modeControl() & 0x04)
        palette = {background, rgbi(3 + bright), rgbi(4 + bright), rgbi(7 + bright)};
    else if (colourSelect_ & 0x20)
        palette = {background, rgbi(3 + bright), rgbi(5 + bright), rgbi(7 + bright)};
    for (unsigned y = 0; y < height; ++y) {
        unsigned row = y / lines, scan = y % lines;
        for (unsigned clock = 0; clock < clocks; ++clock) {
            uint32_t counter = c.startAddress() + row * clocks + clock;
            uint32_t at = ((counter * 2) & 0x1FFF) | ((scan & 1u) << 13);
            for (unsigned half = 0; half < 2; ++half) {
                uint8_t byte = ram[(at + half) & (memoryBytes - 1)];
                if (high) {
                    for (unsigned x = 0; x < 8; ++x)
                        put(out, int(clock * 16 + half * 8 + x), int(y),
                            (byte & (0x80u >> x)) ? foreground : Rgb{0, 0, 0});
                } else {
                    for (unsigned x = 0; x < 4; ++x)
                        put(out, int(clock * 8 + half * 4 + x), int(y),
                            palette[(byte >> (6 - 2 * x)) & 3]);
                }
            }
        }
    }
}

} // namespace vpc
