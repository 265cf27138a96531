// makepicture -o SHOWPIC.EXE: writes the delivered self-displaying picture, 640 x 480 with
// 256 colours, stored raw, with the standard viewer area.
#include "picture/viewer_area.h"
#include "platform/files/whole_file.h"
#include "tools/makepicture/landscape.h"

#include <cstdio>
#include <string>

int main(int argc, char** argv) {
    if (argc != 3 || std::string(argv[1]) != "-o") {
        std::fprintf(stderr, "usage: makepicture -o SHOWPIC.EXE\n");
        return 64;
    }
    makepicture::Landscape scene = makepicture::renderLandscape();
    picture::PictureFile file;
    file.palette = scene.palette;
    file.viewer = picture::standardViewerArea();
    file.pixelLines = picture::encodePixelLines(scene.pixels, 8, false, file.header);
    std::string error;
    std::optional<std::vector<uint8_t>> bytes = picture::writePictureFile(file, error);
    if (!bytes || !vpc::replaceFile(argv[2], *bytes, false, error)) {
        std::fprintf(stderr, "makepicture: %s\n", error.c_str());
        return 1;
    }
    return 0;
}
