/*
 * Parses the encoding option and produces a picture's stored lines, trying run-length coding first
 * when the smaller form is wanted and measuring it against the computed raw size.
 */
#include "tools/mkshowpic/encoding.h"

#include "tools/mkshowpic/option_words.h"

namespace mkshowpic {

std::optional<Encoding> encodingNamed(std::string_view given) {
    std::string name = lowerCase(given);
    if (name == "raw") return Encoding::raw;
    if (name == "rle") return Encoding::runLength;
    if (name == "auto") return Encoding::smaller;
    return std::nullopt;
}

std::vector<uint8_t> encodeLines(const picture::Pixels& pixels, int bitsPerPixel, Encoding encoding,
                                 picture::PictureHeader& header) {
    if (encoding != Encoding::smaller)
        return picture::encodePixelLines(pixels, bitsPerPixel, encoding == Encoding::runLength,
                                         header);
    // The raw size follows from the header alone, so the run-length lines are made first
    // and the raw ones only when they win.
    picture::PictureHeader coded = header;
    // Works on a copy of the header, so that the caller's stays as it was if the raw lines win.
    std::vector<uint8_t> runLength = picture::encodePixelLines(pixels, bitsPerPixel, true, coded);
    std::string ignored;
    std::optional<picture::LineShape> shape = picture::lineShapeOf(coded, ignored);
    std::size_t rawBytes =
        shape ? shape->lineLength * std::size_t(shape->planes) * std::size_t(pixels.height) : 0;
    // A tie goes to raw, as does a header whose line shape cannot be worked out.
    if (shape && runLength.size() < rawBytes) {
        header = coded;
        return runLength;
    }
    return picture::encodePixelLines(pixels, bitsPerPixel, false, header);
}

} // namespace mkshowpic
