#include "platform/fonts/font_pack.h"

#include <gtest/gtest.h>

namespace vpc {
namespace {

FontSets patterned() {
    FontSets sets;
    for (std::size_t i = 0; i < sets.glyphs8x8.size(); ++i)
        sets.glyphs8x8[i] = uint8_t(i * 7 + 1);
    for (std::size_t i = 0; i < sets.glyphs8x16.size(); ++i)
        sets.glyphs8x16[i] = uint8_t(i * 13 + 5);
    return sets;
}

TEST(FontPack, GivesBackBothSetsInTheirPlaces) {
    FontSets in = patterned();
    FontSets out{};
    std::string error;
    ASSERT_TRUE(unpackFontSets(packFontSets(in), out, error)) << error;
    EXPECT_EQ(out.glyphs8x8, in.glyphs8x8);
    EXPECT_EQ(out.glyphs8x16, in.glyphs8x16);
}

TEST(FontPack, RefusesOtherBytesAndLeavesTheSetsAlone) {
    std::vector<uint8_t> good = packFontSets(patterned());
    std::vector<uint8_t> shortened(good.begin(), good.end() - 1);
    std::vector<uint8_t> longer = good;
    longer.push_back(0);
    std::vector<uint8_t> wrongSignature = good;
    wrongSignature[7] ^= 1;
    for (const auto& bytes : {shortened, longer, wrongSignature, std::vector<uint8_t>{}}) {
        FontSets out{};
        std::string error;
        EXPECT_FALSE(unpackFontSets(bytes, out, error)) << bytes.size();
        EXPECT_NE(error.find("not a glyph file"), std::string::npos) << error;
        EXPECT_EQ(out.glyphs8x8, FontSets{}.glyphs8x8);
    }
}

} // namespace
} // namespace vpc
