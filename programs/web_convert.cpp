// The page's photo conversion: mkshowpic's conversion core on the RGBA pixels the browser
// decoded (createImageBitmap), with mkshowpic's options, the picture file's bytes kept for
// the page to fetch; and the picture's DOS name as mkshowpic gives it.
#include "picture/picture_file.h"
#include "tools/mkshowpic/dos_names.h"
#include "tools/mkshowpic/fit.h"
#include "tools/mkshowpic/mkshowpic.h"
#include "tools/mkshowpic/preview.h"

#include <emscripten.h>

#include <string>
#include <vector>

namespace {

std::vector<uint8_t> made;
std::string refusal;
std::string pictureName;
std::string machine; // the made picture's target's, or the one that shows it (none)

} // namespace

// The page fits images to a screen by the portable resampler only: libvips, which resamples
// for the desktop's mkshowpic, is not here.
std::optional<mkshowpic::RgbaImage> mkshowpic::resampleForScreen(const RgbaImage&, const Placement&,
                                                                 std::string& error) {
    error = "the page resamples by the portable resampler only";
    return std::nullopt;
}

// Makes the picture of `width` x `height` pixels of `rgba` (4 bytes each, rows top first)
// with mkshowpic's options, one a line in `options` ("--target=vga\n--fit=cover"): 1 with
// the file ready (vpcPictureBytes, vpcPictureSize), 0 with the reason (vpcRefusal).
extern "C" EMSCRIPTEN_KEEPALIVE int vpcMakePicture(const uint8_t* rgba, int width, int height,
                                                   const char* options) {
    made.clear();
    std::vector<std::string> args;
    for (std::string_view rest = options; !rest.empty();) {
        std::size_t end = rest.find('\n');
        if (end != 0) args.emplace_back(rest.substr(0, end));
        if (end == std::string_view::npos) break;
        rest.remove_prefix(end + 1);
    }
    std::optional<mkshowpic::MakeOptions> make = mkshowpic::makeOptionsFrom(args, refusal);
    machine = make && make->target != mkshowpic::Target::none
                  ? std::string(mkshowpic::modeOf(make->target).machine)
                  : "";
    mkshowpic::RgbaImage image{width, height, {}};
    if (width > 0 && height > 0)
        image.rgba.assign(rgba, rgba + std::size_t(width) * std::size_t(height) * 4);
    std::optional<std::vector<uint8_t>> bytes = mkshowpic::pictureFromPixels(image, args, refusal);
    if (!bytes) return 0;
    made = std::move(*bytes);
    // A picture 1:1 has no target: shown where the viewer shows its size and colours.
    if (machine.empty())
        if (std::optional<picture::PictureFile> file = picture::readPictureFile(made, refusal))
            machine = mkshowpic::previewMachineFor(file->header);
    return 1;
}

extern "C" EMSCRIPTEN_KEEPALIVE const uint8_t* vpcPictureBytes() {
    return made.data();
}

extern "C" EMSCRIPTEN_KEEPALIVE int vpcPictureSize() {
    return int(made.size());
}

// The machine that shows the picture made last: its target's, or for a picture 1:1 the
// one the viewer shows it on as it is (its size and colours).
extern "C" EMSCRIPTEN_KEEPALIVE const char* vpcPreviewMachine() {
    return machine.c_str();
}

// The DOS name of the picture of the photo file `photoName` (UTF-8), as mkshowpic names it
// in a directory: ümlaut.jpg UMLAUT.EXE.
extern "C" EMSCRIPTEN_KEEPALIVE const char* vpcPictureName(const char* photoName) {
    pictureName = mkshowpic::dosNameFor(photoName);
    return pictureName.c_str();
}

extern "C" EMSCRIPTEN_KEEPALIVE const char* vpcRefusal() {
    return refusal.c_str();
}
