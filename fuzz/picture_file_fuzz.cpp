// The picture file's reader: any bytes are refused with a reason or read into parts that the
// writer lays out again into a file the reader takes back with the same parts.
#include "picture/picture_file.h"

#include <cstdio>
#include <cstdlib>

namespace {

std::string error;

void check(bool condition, const char* what) {
    if (!condition) {
        std::fprintf(stderr, "fuzz: %s (%s)\n", what, error.c_str());
        std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    std::span<const uint8_t> bytes(data, size);
    error.clear();
    std::optional<picture::PictureFile> file = picture::readPictureFile(bytes, error);
    if (!file) {
        check(!error.empty(), "a refusal without a reason");
        check(error.find('\n') == std::string::npos, "a reason of more than one line");
        return 0;
    }
    check(picture::loadImageOf(bytes).size() <= picture::maxLoadImageBytes,
          "a load image larger than conventional memory was taken");
    std::optional<picture::Pixels> pixels =
        picture::decodePixelLines(file->header, file->pixelLines, error);
    check(pixels.has_value(), "the lines of a file that was read do not decode");
    check(pixels->colours.size() == std::size_t(pixels->width) * std::size_t(pixels->height),
          "decoded pixels of the wrong count");
    // Texts after the creator's NUL are not kept; a file read is written again whole.
    std::optional<std::vector<uint8_t>> again = picture::writePictureFile(*file, error);
    check(again.has_value(), "a file that was read cannot be written again");
    std::optional<picture::PictureFile> reread = picture::readPictureFile(*again, error);
    check(reread.has_value(), "a file written from one read is refused");
    check(reread->pixelLines == file->pixelLines && reread->palette == file->palette &&
              reread->viewer.bytes == file->viewer.bytes &&
              reread->viewer.entryOffset == file->viewer.entryOffset &&
              reread->header.width == file->header.width &&
              reread->header.height == file->header.height &&
              reread->header.creator == file->header.creator,
          "a file written again reads back with other parts");
    return 0;
}
