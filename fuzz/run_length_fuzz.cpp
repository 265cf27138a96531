// Run-length lines: decoding any bytes stays within them and gives exactly the line's length;
// any line encoded decodes back to itself; whole stored pictures of any header decode or are
// refused.
#include "fuzz/fuzz_pc.h"
#include "picture/picture_file.h"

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

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    fuzzing::Input in(data, size);
    uint8_t mode = in.byte();
    std::size_t lineLength = in.word() % 4096;
    std::span<const uint8_t> rest(in.rest(), in.left());

    // Decoding the rest as lines of that length, one after another.
    std::size_t at = 0;
    for (int lines = 0; lines < 64 && at < rest.size(); ++lines) {
        std::vector<uint8_t> out;
        std::size_t before = at;
        bool whole = picture::decodeRunLine(rest, at, lineLength, out);
        check(at <= rest.size(), "the decoder moved past the data");
        check(at >= before, "the decoder moved backwards");
        if (!whole) break;
        check(out.size() == lineLength, "a whole line of the wrong length");
        if (lineLength == 0) break;
    }

    // Any bytes encode to a line that decodes back to them.
    std::vector<uint8_t> coded;
    picture::encodeRunLine(rest, coded);
    std::vector<uint8_t> back;
    std::size_t from = 0;
    check(picture::decodeRunLine(coded, from, rest.size(), back), "an encoded line is cut short");
    check(from == coded.size(), "an encoded line decodes before its end");
    check(back == std::vector<uint8_t>(rest.begin(), rest.end()), "a line changed on its way back");

    // A whole picture's lines under a header from the input.
    if (mode & 1) {
        fuzzing::Input h(rest.data(), rest.size());
        picture::PictureHeader header;
        header.width = int16_t(h.word());
        header.height = int16_t(h.word() % 600);
        header.bytesPerLine = int16_t(h.word());
        header.bitsPerPixel = int16_t(h.byte() % 10);
        header.lineEncoding = int16_t(h.byte() & 1 ? picture::runLengthLines : picture::rawLines);
        std::string error;
        std::optional<picture::Pixels> pixels =
            picture::decodePixelLines(header, std::span(h.rest(), h.left()), error);
        if (pixels)
            check(pixels->colours.size() ==
                      std::size_t(pixels->width) * std::size_t(pixels->height),
                  "decoded pixels of the wrong count");
        else
            check(!error.empty(), "a refusal without a reason");
    }
    return 0;
}
