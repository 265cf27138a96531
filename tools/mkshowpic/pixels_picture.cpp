// A picture from RGBA pixels decoded elsewhere: the web page's photos (its browser decodes
// them), and build/rgba_picture, which makes the same natively for the page's tests.
#include "tools/mkshowpic/mkshowpic.h"

namespace mkshowpic {

namespace {

// Every pixel opaque: its colour laid over the background by its alpha, rounded.
void layOver(RgbaImage& image, Colour background) {
    const int under[3] = {background.r, background.g, background.b};
    for (std::size_t i = 0; i < image.rgba.size(); i += 4) {
        int alpha = image.rgba[i + 3];
        for (int c = 0; c < 3; ++c)
            image.rgba[i + std::size_t(c)] = uint8_t(
                (image.rgba[i + std::size_t(c)] * alpha + under[c] * (255 - alpha) + 127) / 255);
        image.rgba[i + 3] = 255;
    }
}

} // namespace

std::optional<std::vector<uint8_t>>
pictureFromPixels(RgbaImage image, const std::vector<std::string>& options, std::string& error) {
    std::optional<MakeOptions> make = makeOptionsFrom(options, error);
    if (!make) return std::nullopt;
    make->portableResampling = true;
    if (image.width < 1 || image.height < 1 ||
        image.rgba.size() != std::size_t(image.width) * std::size_t(image.height) * 4) {
        error = "the pixels are not " + std::to_string(image.width) + " x " +
                std::to_string(image.height) + " RGBA";
        return std::nullopt;
    }
    layOver(image, make->background);
    std::optional<picture::PictureFile> file = makePicture(image, *make, error);
    if (!file) return std::nullopt;
    return picture::writePictureFile(*file, error);
}

} // namespace mkshowpic
