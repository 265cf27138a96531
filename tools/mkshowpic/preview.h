// What a picture looks like on its screen: the viewer run on a headless virtual PC with the
// display adapter the picture is made for, and that PC's display saved as a PNG.
#pragma once

#include "picture/picture_file.h"

#include <cstdint>
#include <span>
#include <string>

namespace mkshowpic {

// The --machine of the virtual PC that shows a picture as it is meant to be seen, from its
// bits per pixel and size, as the viewer chooses its mode: 8 bits within 320 x 200 on a
// plain VGA (mode 13h), larger on a VESA one (640 x 480); planar within 640 x 350 on an
// EGA (mode 10h), larger on a VGA (mode 12h); one bit within 640 x 200 on a CGA, within
// 720 x 348 on a Hercules card, larger on a VGA.
std::string previewMachineFor(const picture::PictureHeader& header);

// Shows the picture file on a virtual PC with `machine`'s adapter and writes its display as a
// PNG at `pngPath` (a new or replaced file appears complete or not at all). False with a
// one-line reason when the file is no picture, the viewer does not show it, or the PNG
// cannot be written (`cannotWrite` then set).
bool writePreview(std::span<const uint8_t> pictureFile, const std::string& machine,
                  const std::string& pngPath, std::string& error, bool& cannotWrite);

} // namespace mkshowpic
