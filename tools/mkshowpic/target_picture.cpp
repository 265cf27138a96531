// A picture for a target's screen: fitted, its colours chosen and dithered, laid on the
// screen with black borders.
#include "tools/mkshowpic/dither.h"
#include "tools/mkshowpic/fit.h"
#include "tools/mkshowpic/palette.h"

#include <algorithm>

namespace mkshowpic {

std::optional<Reduced> reduceForTarget(const RgbaImage& image, const MakeOptions& options,
                                       std::string& error) {
    const TargetMode& mode = modeOf(options.target);
    Placement place =
        placeOnScreen(image.width, image.height, mode, options.fit, options.squarePixels);
    std::optional<RgbaImage> resampled;
    if (options.fit != Fit::none) {
        resampled = options.portableResampling ? resamplePortable(image, place)
                                               : resampleForScreen(image, place, error);
        if (!resampled) return std::nullopt;
    }
    const RgbaImage& shown = resampled ? *resampled : image;
    bool borders = options.fit != Fit::none &&
                   (place.width < mode.screenWidth || place.height < mode.screenHeight);
    std::optional<std::vector<Colour>> palette =
        choosePalette(shown, mode.colours, options.bitsPerPixel, borders, error);
    if (!palette) return std::nullopt;
    std::vector<uint8_t> indices =
        remapToPalette(shown, *palette, options.ditherKind.value_or(mode.bestDither),
                       options.ditherStrength, mode.midtoneDamping, mode.errorLimit);

    Reduced out;
    for (std::size_t i = 0; i < palette->size(); ++i) {
        out.palette[i * 3] = (*palette)[i].r;
        out.palette[i * 3 + 1] = (*palette)[i].g;
        out.palette[i * 3 + 2] = (*palette)[i].b;
    }
    int width = options.fit == Fit::none ? image.width : mode.screenWidth;
    int height = options.fit == Fit::none ? image.height : mode.screenHeight;
    out.pixels.width = width;
    out.pixels.height = height;
    out.pixels.colours.assign(std::size_t(width) * std::size_t(height), 0);
    for (int y = 0; y < shown.height; ++y)
        std::copy_n(indices.begin() + long(y) * shown.width, shown.width,
                    out.pixels.colours.begin() + (long(y + place.y) * width + place.x));
    return out;
}

} // namespace mkshowpic
