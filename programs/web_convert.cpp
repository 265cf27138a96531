// The page's photo conversion: mkshowpic's conversion core on the RGBA pixels the browser
// decoded (createImageBitmap), the picture file's bytes kept for the page to fetch.
#include "tools/mkshowpic/fit.h"
#include "tools/mkshowpic/mkshowpic.h"

#include <emscripten.h>

#include <string>
#include <vector>

namespace {

std::vector<uint8_t> made;
std::string refusal;

bool validBits(int bits) {
    return bits == 1 || bits == 2 || bits == 3 || bits == 4 || bits == 8;
}

} // namespace

// The page makes pictures for no target screen, so it fits no image to one: libvips, which
// resamples for the desktop's mkshowpic, is not here.
std::optional<mkshowpic::RgbaImage> mkshowpic::resampleForScreen(const RgbaImage&, const Placement&,
                                                                 std::string& error) {
    error = "the page fits no image to a screen";
    return std::nullopt;
}

// Makes the picture of `width` x `height` pixels of `rgba` (4 bytes each, rows top first),
// its lines stored as `encoding` names them ("raw", "rle", "auto"): 1 with the file ready
// (vpcPictureBytes, vpcPictureSize), 0 with the reason (vpcRefusal).
extern "C" EMSCRIPTEN_KEEPALIVE int vpcMakePicture(const uint8_t* rgba, int width, int height,
                                                   int bits, int dither, const char* encoding) {
    made.clear();
    mkshowpic::MakeOptions options;
    options.bitsPerPixel = bits;
    options.dither = dither != 0;
    std::optional<mkshowpic::Encoding> lines = mkshowpic::encodingNamed(encoding);
    if (!validBits(bits) || !lines) {
        refusal = "the colours must be 1, 2, 3, 4 or 8 bits, the lines raw, rle or auto";
        return 0;
    }
    options.encoding = *lines;
    if (!mkshowpic::fitsTheFormat(width, height, options, refusal)) return 0;
    mkshowpic::RgbaImage image{width, height, {}};
    image.rgba.assign(rgba, rgba + std::size_t(width) * std::size_t(height) * 4);
    std::optional<picture::PictureFile> file = mkshowpic::makePicture(image, options, refusal);
    if (!file) return 0;
    std::optional<std::vector<uint8_t>> bytes = picture::writePictureFile(*file, refusal);
    if (!bytes) return 0;
    made = std::move(*bytes);
    return 1;
}

extern "C" EMSCRIPTEN_KEEPALIVE const uint8_t* vpcPictureBytes() {
    return made.data();
}

extern "C" EMSCRIPTEN_KEEPALIVE int vpcPictureSize() {
    return int(made.size());
}

extern "C" EMSCRIPTEN_KEEPALIVE const char* vpcRefusal() {
    return refusal.c_str();
}
