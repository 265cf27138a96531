#include "tools/mkshowpic/fit.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace mkshowpic {

namespace {

int64_t roundedQuotient(int64_t a, int64_t b) {
    return (2 * a + b) / (2 * b);
}

} // namespace

Placement placeOnScreen(int imageWidth, int imageHeight, const TargetMode& mode, Fit fit,
                        bool squarePixels) {
    const int64_t sw = mode.screenWidth, sh = mode.screenHeight;
    Placement p;
    if (fit == Fit::none) {
        p.scaledWidth = p.width = imageWidth;
        p.scaledHeight = p.height = imageHeight;
        return p;
    }
    // The image's shape in the target's pixels, num / den: its own shape, or that shape
    // with the screen's pixel aspect (4:3 over sw x sh) taken out.
    int64_t num = squarePixels ? imageWidth : int64_t(imageWidth) * 3 * sw;
    int64_t den = squarePixels ? imageHeight : int64_t(imageHeight) * 4 * sh;
    bool wider = num * sh >= den * sw; // than the screen
    auto widthFor = [&](int64_t height) {
        return std::max<int64_t>(1, roundedQuotient(height * num, den));
    };
    auto heightFor = [&](int64_t width) {
        return std::max<int64_t>(1, roundedQuotient(width * den, num));
    };
    // contain: the whole image, as wide or as high as the screen; cover: the screen full,
    // the image as wide or as high as it.
    int64_t w = sw, h = sh;
    if ((fit == Fit::contain) == wider)
        h = heightFor(sw);
    else
        w = widthFor(sh);
    if (fit == Fit::contain) {
        w = std::min(w, sw);
        h = std::min(h, sh);
    } else {
        w = std::max(w, sw);
        h = std::max(h, sh);
    }
    p.scaledWidth = int(w);
    p.scaledHeight = int(h);
    p.width = int(std::min(w, sw));
    p.height = int(std::min(h, sh));
    p.cropX = int((w - p.width) / 2);
    p.cropY = int((h - p.height) / 2);
    p.x = int((sw - p.width) / 2);
    p.y = int((sh - p.height) / 2);
    return p;
}

ImageArea shownArea(int imageWidth, int imageHeight, const Placement& placement) {
    auto part = [](int crop, int shown, int scaled, int side, int& from, int& length) {
        double factor = double(side) / scaled;
        length = std::clamp(int(std::lround(shown * factor)), 1, side);
        from = std::clamp(int(std::lround(crop * factor)), 0, side - length);
    };
    ImageArea area;
    part(placement.cropX, placement.width, placement.scaledWidth, imageWidth, area.x, area.width);
    part(placement.cropY, placement.height, placement.scaledHeight, imageHeight, area.y,
         area.height);
    return area;
}

std::optional<RgbaImage> fittedScreen(const RgbaImage& image, const MakeOptions& options,
                                      std::string& error) {
    const TargetMode& mode = modeOf(options.target);
    Placement place =
        placeOnScreen(image.width, image.height, mode, options.fit, options.squarePixels);
    std::optional<RgbaImage> shown = options.portableResampling
                                         ? resamplePortable(image, place)
                                         : resampleForScreen(image, place, error);
    if (!shown) return std::nullopt;
    RgbaImage screen{mode.screenWidth, mode.screenHeight, {}};
    screen.rgba.resize(std::size_t(mode.screenWidth) * std::size_t(mode.screenHeight) * 4);
    for (std::size_t i = 3; i < screen.rgba.size(); i += 4)
        screen.rgba[i] = 255;
    for (int y = 0; y < shown->height; ++y)
        std::memcpy(&screen.rgba[(std::size_t(y + place.y) * std::size_t(mode.screenWidth) +
                                  std::size_t(place.x)) *
                                 4],
                    &shown->rgba[std::size_t(y) * std::size_t(shown->width) * 4],
                    std::size_t(shown->width) * 4);
    return screen;
}

bool sourceFits(int width, int height, const MakeOptions& options, std::string& error) {
    bool sides = width >= 1 && height >= 1 && width <= 32767 && height <= 32767;
    if (!fitted(options) || !sides) return fitsTheFormat(width, height, options, error);
    if (uint64_t(width) * uint64_t(height) <= maxFittedPixels) return true;
    error = "an image to fit to a screen has at most " +
            std::to_string(maxFittedPixels / 1'000'000) + " million pixels; this image is " +
            std::to_string(width) + " x " + std::to_string(height);
    return false;
}

std::string unshownPart(int width, int height, const TargetMode& mode) {
    int columns = std::max(0, width - mode.screenWidth);
    int lines = std::max(0, height - mode.screenHeight);
    if (columns == 0 && lines == 0) return "";
    std::string cut;
    if (columns) cut = std::to_string(columns) + (columns == 1 ? " column" : " columns");
    if (lines)
        cut += (cut.empty() ? "" : " and ") + std::to_string(lines) +
               (lines == 1 ? " line" : " lines");
    return "the " + std::string(mode.name) + " screen shows " +
           std::to_string(std::min(width, mode.screenWidth)) + " x " +
           std::to_string(std::min(height, mode.screenHeight)) + " of the picture's " +
           std::to_string(width) + " x " + std::to_string(height) + " pixels: " + cut + " " +
           std::string(columns + lines == 1 ? "is" : "are") + " not shown";
}

} // namespace mkshowpic
