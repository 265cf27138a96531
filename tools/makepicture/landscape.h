// The delivered picture: a lake at sunset between mountain ranges, rendered the same way at
// every build into a palette of our own, 640 x 480 with 256 colours.
#pragma once

#include "picture/picture_file.h"

namespace makepicture {

inline constexpr int pictureWidth = 640;
inline constexpr int pictureHeight = 480;

struct Landscape {
    picture::Palette palette;
    picture::Pixels pixels; // palette indices
};

Landscape renderLandscape();

} // namespace makepicture
