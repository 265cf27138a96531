// build/rgba_picture: mkshowpic's conversion core on raw RGBA pixels, natively, for the web
// page's tests to hold the page's converted photos to.
//   rgba_picture WIDTH HEIGHT BITS DITHER(0|1) raw|rle|auto PIXELS.rgba OUT.EXE
#include "tools/mkshowpic/mkshowpic.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

int main(int argc, char** argv) {
    if (argc != 8) {
        std::fprintf(stderr, "usage: rgba_picture WIDTH HEIGHT BITS DITHER LINES IN OUT\n");
        return 64;
    }
    mkshowpic::RgbaImage image{std::atoi(argv[1]), std::atoi(argv[2]), {}};
    mkshowpic::MakeOptions options;
    options.bitsPerPixel = std::atoi(argv[3]);
    options.dither = std::atoi(argv[4]) != 0;
    std::optional<mkshowpic::Encoding> lines = mkshowpic::encodingNamed(argv[5]);
    if (!lines) {
        std::fprintf(stderr, "rgba_picture: the lines are raw, rle or auto\n");
        return 64;
    }
    options.encoding = *lines;
    std::ifstream in(argv[6], std::ios::binary);
    image.rgba.assign(std::istreambuf_iterator<char>(in), {});
    if (image.width <= 0 || image.height <= 0 ||
        image.rgba.size() != std::size_t(image.width) * std::size_t(image.height) * 4) {
        std::fprintf(stderr, "rgba_picture: %s is not %s x %s RGBA pixels\n", argv[6], argv[1],
                     argv[2]);
        return 65;
    }
    std::string error;
    std::optional<picture::PictureFile> file = mkshowpic::makePicture(image, options, error);
    std::optional<std::vector<uint8_t>> bytes;
    if (file) bytes = picture::writePictureFile(*file, error);
    if (!bytes) {
        std::fprintf(stderr, "rgba_picture: %s\n", error.c_str());
        return 65;
    }
    std::ofstream out(argv[7], std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes->data()), std::streamsize(bytes->size()));
    return out ? 0 : 73;
}
