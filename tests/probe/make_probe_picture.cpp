// make_probe_picture IN.EXE VIEWER.BIN OUT.EXE: the picture of IN.EXE with another linked
// viewer (a probe build) in place of its own.
#include "picture/picture_file.h"
#include "picture/viewer_area.h"
#include "platform/files/whole_file.h"

#include <cstdio>

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: make_probe_picture IN.EXE VIEWER.BIN OUT.EXE\n");
        return 64;
    }
    // Each later step runs only if the one before it gave a value, so a failure at any point falls
    // through to the single report at the end.
    std::string error;
    std::optional<std::vector<uint8_t>> in = vpc::readWholeFile(argv[1], error);
    std::optional<std::vector<uint8_t>> viewer = vpc::readWholeFile(argv[2], error);
    std::optional<picture::PictureFile> file;
    if (in && viewer) file = picture::readPictureFile(*in, error);
    std::optional<picture::ViewerArea> area;
    if (file) area = picture::viewerAreaOf(*viewer, error);
    std::optional<std::vector<uint8_t>> out;
    if (area) {
        // An area exists only if the file was parsed, so dereferencing both is valid here.
        file->viewer = *area;
        out = picture::writePictureFile(*file, error);
    }
    // The short circuit leaves OUT.EXE untouched unless the whole new picture was built in memory
    // first.
    if (!out || !vpc::replaceFile(argv[3], *out, false, error)) {
        std::fprintf(stderr, "make_probe_picture: %s\n", error.c_str());
        return 1;
    }
    return 0;
}
