// make_probe_picture IN.EXE VIEWER.BIN OUT.EXE: the picture of IN.EXE with another linked
// viewer (a probe build) in place of its own.
#include "tools/picture_file/file_io.h"
#include "tools/picture_file/picture_file.h"
#include "tools/picture_file/viewer_area.h"

#include <cstdio>

// Both inputs are read first, then each later step runs only if the one before gave a value, so a
// failure leaves `out` empty and its reason in `error`. A wrong argument count ends with 64, a
// failed step with 1.
int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: make_probe_picture IN.EXE VIEWER.BIN OUT.EXE\n");
        return 64;
    }
    std::string error;
    std::optional<std::vector<uint8_t>> in = picture::readWholeFile(argv[1], error);
    std::optional<std::vector<uint8_t>> viewer = picture::readWholeFile(argv[2], error);
    std::optional<picture::PictureFile> file;
    if (in && viewer) file = picture::readPictureFile(*in, error);
    std::optional<picture::ViewerArea> area;
    if (file) area = picture::viewerAreaOf(*viewer, error);
    std::optional<std::vector<uint8_t>> out;
    if (area) {
        file->viewer = *area;
        out = picture::writePictureFile(*file, error);
    }
    // With no bytes to write, the test stops at `!out`, so OUT.EXE is not touched.
    if (!out || !picture::replaceFile(argv[3], *out, false, error)) {
        std::fprintf(stderr, "make_probe_picture: %s\n", error.c_str());
        return 1;
    }
    return 0;
}
