// build/rgba_picture: the web page's photo conversion on raw RGBA pixels, natively, for the
// page's tests to hold its converted photos to: mkshowpic's options, the portable resampler.
//   rgba_picture WIDTH HEIGHT PIXELS.rgba OUT.EXE [MKSHOWPIC-OPTION...]
#include "tools/mkshowpic/mkshowpic.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

int main(int argc, char** argv) {
    if (argc < 5) {
        std::fprintf(stderr, "usage: rgba_picture WIDTH HEIGHT IN.rgba OUT.EXE [OPTION...]\n");
        return 64;
    }
    mkshowpic::RgbaImage image{std::atoi(argv[1]), std::atoi(argv[2]), {}};
    std::ifstream in(argv[3], std::ios::binary);
    image.rgba.assign(std::istreambuf_iterator<char>(in), {});
    std::string error;
    std::optional<std::vector<uint8_t>> bytes =
        mkshowpic::pictureFromPixels(image, {argv + 5, argv + argc}, error);
    if (!bytes) {
        std::fprintf(stderr, "rgba_picture: %s\n", error.c_str());
        return 65;
    }
    std::ofstream out(argv[4], std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes->data()), std::streamsize(bytes->size()));
    return out ? 0 : 73;
}
