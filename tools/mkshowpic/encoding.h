// How a picture's lines are stored: raw, run-length coded, or whichever of the two is smaller.
#pragma once

#include "picture/picture_file.h"

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace mkshowpic {

enum class Encoding { raw, runLength, smaller };

// "raw", "rle" or "auto", in any case; nothing for any other name.
std::optional<Encoding> encodingNamed(std::string_view name);

// The stored lines of `pixels`, filling the header as `picture::encodePixelLines` does. For
// `smaller`, the run-length lines when they take fewer bytes than the raw ones, else raw.
std::vector<uint8_t> encodeLines(const picture::Pixels& pixels, int bitsPerPixel, Encoding encoding,
                                 picture::PictureHeader& header);

} // namespace mkshowpic
