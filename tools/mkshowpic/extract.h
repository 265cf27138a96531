// A picture file's pixels back out as an ordinary image: each pixel in its palette colour
// (1-bit pictures black and white), at the picture's own size.
#pragma once

#include "picture/picture_file.h"
#include "platform/core/rgb_image.h"

#include <optional>
#include <span>
#include <string>

namespace mkshowpic {

// The pixels of a picture file that `picture::readPictureFile` takes; nullopt with its
// one-line reason for any other bytes.
std::optional<vpc::RgbImage> pictureImage(std::span<const uint8_t> pictureFile, std::string& error);

// mkshowpic --extract=PNG PICTURE: a picture file of the layout, or a native picture (the
// one it carries), written out as a PNG. The process exit status: 0; 65 for a file that is
// not a picture or is damaged; 66 when it cannot be read; 73 when the PNG cannot be written.
// Messages go to standard error.
int extractPicture(const std::string& picturePath, const std::string& pngPath);

} // namespace mkshowpic
