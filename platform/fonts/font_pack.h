// Both glyph sets in one small file: what a host without the console fonts (the web page)
// loads in their place, made from them at build time (build/fontpack). The file is a
// signature, then the 8x8 set, then the 8x16 set, as in `FontSets`.
#pragma once

#include "platform/fonts/font_sets.h"

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace vpc {

inline constexpr const char* fontPackFile = "cp437.fonts";

std::vector<uint8_t> packFontSets(const FontSets& sets);

// False with a one-line reason (`out` then unchanged) for bytes that are not such a file.
bool unpackFontSets(std::span<const uint8_t> bytes, FontSets& out, std::string& error);

} // namespace vpc
