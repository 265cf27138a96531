// mkshowpic's image import (libvips' trusted loaders, EXIF orientation, colour conversion,
// the background under transparent pixels): any bytes are refused with a reason or decoded
// to an opaque image within what the options could make; small ones are made into pictures
// the reader takes back.
#include "tools/mkshowpic/import.h"
#include "tools/mkshowpic/mkshowpic.h"

#include <cstdio>
#include <cstdlib>

namespace {

void check(bool condition, const char* what) {
    if (!condition) {
        std::fprintf(stderr, "fuzz: %s\n", what);
        std::abort();
    }
}

} // namespace

// What the decoders load once for the process (ImageMagick's coders and policy, SDL_image,
// librsvg's fonts) is loaded before the first input, so that it is not taken for a leak of
// that input.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    using mkshowpic::ImageFormat;
    for (ImageFormat format :
         {ImageFormat::bmp, ImageFormat::pcx, ImageFormat::tga, ImageFormat::pam,
          ImageFormat::netpbm, ImageFormat::ilbm, ImageFormat::svg})
        mkshowpic::prepareToDecode(format);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    constexpr int bitsChoices[] = {1, 2, 3, 4, 8, 8, 8, 8};
    mkshowpic::MakeOptions options;
    options.bitsPerPixel = bitsChoices[data[0] & 7];
    options.encoding = data[0] & 8 ? mkshowpic::Encoding::runLength : mkshowpic::Encoding::raw;
    options.dither = (data[0] & 16) != 0;
    if (data[0] & 32) options.background = {255, 255, 255};
    std::string error;
    std::optional<mkshowpic::RgbaImage> image =
        mkshowpic::decodeImageHere(std::span(data + 1, size - 1), options, error);
    if (!image) {
        check(!error.empty(), "a refusal without a reason");
        return 0;
    }
    check(image->width >= 1 && image->height >= 1 && image->width <= 32767 &&
              image->height <= 32767,
          "an image of a size the format cannot hold");
    check(image->rgba.size() == std::size_t(image->width) * std::size_t(image->height) * 4,
          "pixels of the wrong count");
    for (std::size_t i = 3; i < image->rgba.size(); i += 4)
        check(image->rgba[i] == 255, "a pixel left transparent");
    if (std::size_t(image->width) * std::size_t(image->height) > 4096) return 0;
    std::optional<picture::PictureFile> file = mkshowpic::makePicture(*image, options, error);
    if (!file) return 0;
    std::optional<std::vector<uint8_t>> bytes = picture::writePictureFile(*file, error);
    check(bytes.has_value(), "a picture made cannot be written");
    check(picture::readPictureFile(*bytes, error).has_value(), "a picture made is refused");
    return 0;
}
