// IFF ILBM and PBM pictures (Deluxe Paint's LBM, Amiga's ILBM with EHB, HAM and 24-bit
// planes) through SDL_image's reader, which libvips and ImageMagick do not have. The
// library is loaded when the first such picture is read, as the window loads SDL: no
// program links it.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace mkshowpic {

// Loads the reader (false with the reason when the library is not installed).
bool loadIlbmReader(std::string& error);

// The picture's RGBA pixels, `width` x `height` (the size its BMHD gives), a transparent
// colour's pixels transparent; nullopt with the reader's reason.
std::optional<std::vector<uint8_t>> decodeIlbm(std::span<const uint8_t> bytes, int width,
                                               int height, std::string& error);

} // namespace mkshowpic
