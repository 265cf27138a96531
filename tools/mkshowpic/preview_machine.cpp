// The machine a picture is meant for, apart from the preview's virtual PC: the web page,
// which has no such PC of its own, chooses its preview's machine by it too.
#include "tools/mkshowpic/preview.h"

namespace mkshowpic {

namespace {

bool fitsIn(const picture::PictureHeader& header, int width, int height) {
    return header.width <= width && header.height <= height;
}

} // namespace

std::string previewMachineFor(const picture::PictureHeader& header) {
    if (header.bitsPerPixel > 4) return fitsIn(header, 320, 200) ? "vga" : "vesa";
    if (header.bitsPerPixel > 1) return fitsIn(header, 640, 350) ? "ega" : "vga";
    if (fitsIn(header, 640, 200)) return "cga";
    return fitsIn(header, 720, 348) ? "hercules" : "vga";
}

} // namespace mkshowpic
