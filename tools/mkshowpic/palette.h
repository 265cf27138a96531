// The colours of a picture for a target's screen: chosen among those the screen can show,
// so that what the viewer loads into the hardware is exactly what was chosen.
#pragma once

#include "tools/mkshowpic/mkshowpic.h"

#include <vector>

namespace mkshowpic {

// Up to 2^bits colours for `image` from the target's set: for an 18-bit DAC libimagequant's
// choice with 6-bit components (each 8-bit component the DAC's own expansion of its top six
// bits), for the EGA 16 of its 64 colours (components 0, 55h, AAh, FFh), for one bit black
// and white. With `blackFirst` entry 0 is black. nullopt with the reason when the
// reduction fails.
std::optional<std::vector<Colour>> choosePalette(const RgbaImage& image, ColourSet set,
                                                 int bitsPerPixel, bool blackFirst,
                                                 std::string& error);

// `palette` (of the DAC's colours) brought closer to the image's colours for dithering: each
// entry made a few times the mean, in linear light, of the image's colours nearest to it,
// the image's lightest and darkest tones kept within reach (dithering reaches only the
// colours between the palette's) and entry 0 kept black with `blackFirst`; each component
// then the DAC level nearest.
std::vector<Colour> refineForDithering(const RgbaImage& image, std::vector<Colour> palette,
                                       bool blackFirst);

// EGA colour `code` (0 to 63: blue, green, red at two thirds, then at one third, from bit 0
// up) as 8-bit components.
Colour egaColour(unsigned code);

// The DAC's 8-bit level for an 8-bit component: its top six bits, expanded.
inline uint8_t dacLevel(uint8_t component) {
    uint8_t six = component >> 2;
    return uint8_t(six << 2 | six >> 4);
}

} // namespace mkshowpic
