// Palette reduction with libimagequant; transparent pixels are taken over black.
#include "tools/mkshowpic/mkshowpic.h"

#include "tools/mkshowpic/liq_ptr.h"

#include <algorithm>
#include <array>
#include <memory>

namespace mkshowpic {

namespace {

std::vector<uint8_t> overBlack(const RgbaImage& image) {
    std::vector<uint8_t> rgba = image.rgba;
    for (std::size_t i = 0; i < rgba.size(); i += 4) {
        unsigned alpha = rgba[i + 3];
        for (std::size_t c = 0; c < 3; ++c)
            rgba[i + c] = uint8_t((rgba[i + c] * alpha + 127) / 255);
        rgba[i + 3] = 255;
    }
    return rgba;
}

} // namespace

std::optional<Reduced> reduceColours(const RgbaImage& image, int bitsPerPixel, bool dither,
                                     std::string& error, float ditherStrength) {
    std::vector<uint8_t> rgba = overBlack(image);
    quantizeOnOneThread();
    LiqPtr<liq_attr> attr(liq_attr_create());
    liq_set_max_colors(attr.get(), 1 << std::min(bitsPerPixel, 8));
    LiqPtr<liq_image> liqImage(
        liq_image_create_rgba(attr.get(), rgba.data(), image.width, image.height, 0));
    if (!liqImage) {
        error = "the image cannot be handed to the palette reduction";
        return std::nullopt;
    }
    if (bitsPerPixel == 1) {
        liq_image_add_fixed_color(liqImage.get(), liq_color{0, 0, 0, 255});
        liq_image_add_fixed_color(liqImage.get(), liq_color{255, 255, 255, 255});
    }
    liq_result* raw = nullptr;
    if (liq_image_quantize(liqImage.get(), attr.get(), &raw) != LIQ_OK) {
        error = "the palette reduction failed";
        return std::nullopt;
    }
    LiqPtr<liq_result> result(raw);
    liq_set_dithering_level(result.get(), dither ? ditherStrength : 0.0f);
    Reduced out;
    out.pixels.width = image.width;
    out.pixels.height = image.height;
    out.pixels.colours.resize(std::size_t(image.width) * std::size_t(image.height));
    if (liq_write_remapped_image(result.get(), liqImage.get(), out.pixels.colours.data(),
                                 out.pixels.colours.size()) != LIQ_OK) {
        error = "the palette reduction failed";
        return std::nullopt;
    }
    const liq_palette* palette = liq_get_palette(result.get());
    for (unsigned i = 0; i < palette->count && i < 256; ++i) {
        out.palette[i * 3] = palette->entries[i].r;
        out.palette[i * 3 + 1] = palette->entries[i].g;
        out.palette[i * 3 + 2] = palette->entries[i].b;
    }
    if (bitsPerPixel == 1) {
        // Lit pixels are those mapped to the light entry, wherever the reduction put it.
        std::array<uint8_t, 256> lit{};
        for (unsigned i = 0; i < palette->count && i < 256; ++i) {
            const liq_color& c = palette->entries[i];
            lit[i] = c.r * 299 + c.g * 587 + c.b * 114 >= 128 * 1000 ? 1 : 0;
        }
        for (uint8_t& p : out.pixels.colours)
            p = lit[p];
        out.palette = {};
        out.palette[3] = out.palette[4] = out.palette[5] = 255;
    }
    return out;
}

} // namespace mkshowpic
