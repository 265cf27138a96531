// A picture for a target's screen: fitted, its colours chosen and dithered, laid on the
// screen with black borders.
#include "tools/mkshowpic/dither.h"
#include "tools/mkshowpic/fit.h"
#include "tools/mkshowpic/palette.h"

#include <algorithm>

namespace mkshowpic {

namespace {

struct Dithered {
    std::vector<Colour> palette;
    std::vector<uint8_t> indices;
};

// On a few of the DAC's colours libimagequant's choice and the same refined for dithering
// each do better on some photographs (the refined one in smooth skies and shadows, and where
// the light runs to white; libimagequant's in a fine saturated texture): a picture is made
// with each and the one that comes closer as the eye merges the dither kept. Not on an image
// kept 1:1 that is larger than the screen: the comparison's planes would grow with it.
bool tryRefined(const TargetMode& mode, const MakeOptions& options, const RgbaImage& shown) {
    return mode.colours == ColourSet::dac18 && options.bitsPerPixel <= 4 &&
           shown.width <= mode.screenWidth && shown.height <= mode.screenHeight;
}

Dithered ditherTo(const RgbaImage& shown, std::vector<Colour> palette, const TargetMode& mode,
                  const MakeOptions& options) {
    std::vector<uint8_t> indices =
        remapToPalette(shown, palette, options.ditherKind.value_or(mode.bestDither),
                       options.ditherStrength, mode.midtoneDamping, mode.errorLimit);
    return {std::move(palette), std::move(indices)};
}

} // namespace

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
    Dithered made = ditherTo(shown, *palette, mode, options);
    if (tryRefined(mode, options, shown)) {
        Dithered refined =
            ditherTo(shown, refineForDithering(shown, *palette, borders), mode, options);
        if (blurredMiss(shown, refined.indices, refined.palette) <
            blurredMiss(shown, made.indices, made.palette))
            made = std::move(refined);
    }
    const std::vector<Colour>& chosen = made.palette;
    const std::vector<uint8_t>& indices = made.indices;

    Reduced out;
    for (std::size_t i = 0; i < chosen.size(); ++i) {
        out.palette[i * 3] = chosen[i].r;
        out.palette[i * 3 + 1] = chosen[i].g;
        out.palette[i * 3 + 2] = chosen[i].b;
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
