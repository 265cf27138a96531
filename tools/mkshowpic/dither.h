// Mapping an image onto a palette: every pixel the palette's nearest colour to what it
// should show, the error carried to the pixels not yet done (Floyd-Steinberg, Atkinson) or
// a threshold matrix added (ordered), in linear light so that an area's brightness stays.
#pragma once

#include "tools/mkshowpic/mkshowpic.h"

#include <span>
#include <vector>

namespace mkshowpic {

// One index into `palette` (1 to 256 colours) for each pixel of `image`, rows top first.
// `strength` (0 to 1) scales the carried error or the matrix; of the carried error a further
// `midtoneDamping` (0 to 1) is left out in the mid-tones, fading to none toward black and
// white. With an `errorLimit` above 0 the error carried to a pixel is at most that many times
// the distance from the pixel's own colour to the palette's second nearest: no stray dots of
// a far colour where the error has run up out of the palette's reach, and still the step
// bridged where the colours lie far apart. A palette of black and white alone maps the
// pixels' luminance, lit where it passes half. The picture's mean brightness is held to the
// image's.
std::vector<uint8_t> remapToPalette(const RgbaImage& image, std::span<const Colour> palette,
                                    Dither dither, float strength, float midtoneDamping = 0,
                                    float errorLimit = 0);

// How far a picture (`indices` into `palette`) lies from `image` as the eye merges a dither
// at a normal distance: both blurred by a Gaussian of sigma 1.5 in linear light, the mean
// squared difference of the blurred light coded as sRGB (so that the shadows count as they
// are seen).
double blurredMiss(const RgbaImage& image, const std::vector<uint8_t>& indices,
                   std::span<const Colour> palette);

} // namespace mkshowpic
