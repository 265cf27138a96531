// Screenshots as PNG files.
#pragma once

#include "platform/core/rgb_image.h"

#include <cstdint>
#include <string>
#include <vector>

namespace vpc {

// Encodes an image as PNG; the same image always gives the same bytes. Fails with a message
// on an empty image or one whose pixel data does not match its size.
bool encodePng(const RgbImage& image, std::vector<uint8_t>& png, std::string& error);

// Writes an image as a PNG file as `writeOutputFile` writes an output: a file appears complete
// or not at all (a temporary beside it, renamed over `path`), a link is followed to its
// file, a FIFO or /dev/null is written through. The message names `path` once.
bool writePng(const std::string& path, const RgbImage& image, std::string& error);

// The same for a name that must be free: whatever is at `path` (a file, a link) is left
// alone and the call fails with `existed` set.
bool writeNewPng(const std::string& path, const RgbImage& image, std::string& error, bool& existed);

} // namespace vpc
