#include "platform/fonts/font_pack.h"

#include <algorithm>
#include <string_view>

namespace vpc {

namespace {

constexpr std::string_view signature = "VPCFONT1";
constexpr std::size_t packSize =
    signature.size() + sizeof(FontSets::glyphs8x8) + sizeof(FontSets::glyphs8x16);

} // namespace

std::vector<uint8_t> packFontSets(const FontSets& sets) {
    std::vector<uint8_t> bytes(packSize);
    auto at = std::copy(signature.begin(), signature.end(), bytes.begin());
    at = std::copy(sets.glyphs8x8.begin(), sets.glyphs8x8.end(), at);
    std::copy(sets.glyphs8x16.begin(), sets.glyphs8x16.end(), at);
    return bytes;
}

bool unpackFontSets(std::span<const uint8_t> bytes, FontSets& out, std::string& error) {
    if (bytes.size() != packSize ||
        !std::equal(signature.begin(), signature.end(), bytes.begin())) {
        error = "not a glyph file (" + std::to_string(bytes.size()) + " bytes; a glyph file has " +
                std::to_string(packSize) + " and starts with " + std::string(signature) + ")";
        return false;
    }
    auto glyphs = bytes.subspan(signature.size());
    std::copy_n(glyphs.begin(), out.glyphs8x8.size(), out.glyphs8x8.begin());
    glyphs = glyphs.subspan(out.glyphs8x8.size());
    std::copy_n(glyphs.begin(), out.glyphs8x16.size(), out.glyphs8x16.begin());
    return true;
}

} // namespace vpc
