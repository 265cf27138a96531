// The self-displaying picture file on the host: the one reader and writer of its layout,
// used by the viewer's loader, mkshowpic, the build's picture generator and the tests.
//
// File: a 512-byte MZ header, then the load image: the jump to the viewer's start code,
// the `PictureHeader`, the `palette`, the viewer's area (texts, tables, code), the stack on
// the next paragraph, and the pixel lines to the end of the file.
#pragma once

#include "showpic/picture.h"

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace picture {

inline constexpr char defaultCreator[] = "LumicraftStudio 7.0";
inline constexpr int16_t rawLines = 1;
inline constexpr int16_t runLengthLines = showpic::runLengthLines;

// The conventional memory a DOS program can count on, after DOS and its drivers: the load
// image must fit in it, here and on a real PC.
inline constexpr uint32_t maxLoadImageBytes = 600 * 1024;
// The largest picture file: its MZ header and a load image that fills that memory.
inline constexpr uint64_t largestPictureFile = showpic::mzHeaderSize + maxLoadImageBytes;

struct PictureHeader {
    uint16_t signature = showpic::pictureSignature; // any value is read; the viewer ignores it
    uint16_t versionMajor = 1;
    uint16_t versionMinor = 5;
    uint16_t pixelDataOffset = 0; // as stored; the writer stores where the lines begin
    int16_t width = 0;
    int16_t height = 0;
    int16_t bytesPerLine = 0;
    int16_t bitsPerPixel = 8;
    int16_t lineEncoding = rawLines;
    std::array<uint8_t, showpic::reservedSize> reserved{};
    std::string creator = defaultCreator; // at most 24 characters
};

using Palette = std::array<uint8_t, showpic::paletteSize>; // red, green, blue per entry

// The viewer: its bytes from image offset 0x336 up to where its code and data end, and the
// image offset of its start code, where the jump leads.
struct ViewerArea {
    std::vector<uint8_t> bytes;
    uint16_t entryOffset = 0;
};

struct PictureFile {
    PictureHeader header;
    Palette palette{};
    ViewerArea viewer;
    std::vector<uint8_t> pixelLines; // the stored lines, top line first
};

// Where the parts lie for a viewer area and pixel lines of these sizes.
struct Layout {
    uint64_t codeAndDataEnd = 0; // image offsets
    uint64_t stackOffset = 0;
    uint64_t pixelDataOffset = 0;
    uint64_t imageSize = 0;
    uint64_t fileSize = 0;
};
Layout layoutFor(std::size_t viewerAreaBytes, std::size_t pixelLineBytes);

struct MzHeader {
    uint16_t signature = 0x5A4D; // "MZ"
    uint16_t lastPageBytes = 0;  // file size mod 512; 0: the last page is full
    uint16_t pages = 0;          // 512-byte pages, the last one counted whole
    uint16_t relocations = 0;
    uint16_t headerParagraphs = showpic::mzHeaderSize / 16;
    uint16_t minExtraParagraphs = 0;
    uint16_t maxExtraParagraphs = 0xFFFF;
    uint16_t initialSs = 0; // the stack area's paragraph in the image
    uint16_t initialSp = showpic::stackSize;
    uint16_t checksum = 0;
    uint16_t initialIp = 0; // execution starts at the jump, image offset 0
    uint16_t initialCs = 0;
    uint16_t relocationTableOffset = 0x22;
    uint16_t overlay = 0;
};
// Fails only for a layout that does not fit the header's fields (see `writePictureFile`).
MzHeader mzHeaderFor(const Layout& layout);
std::array<uint8_t, showpic::mzHeaderSize> encodeMzHeader(const MzHeader& header);
MzHeader decodeMzHeader(std::span<const uint8_t, showpic::mzHeaderSize> bytes);
// The bytes of the file the header counts.
uint64_t fileSizeOf(const MzHeader& header);

// The file's bytes, or nullopt with a one-line reason: a header that describes no valid
// picture, pixel lines that do not match it, a creator text over 24 characters, a viewer
// whose start code lies outside its area, or a file too large for the format or for
// conventional memory.
std::optional<std::vector<uint8_t>> writePictureFile(const PictureFile& file, std::string& error);

// The file's parts, or nullopt with a one-line reason when the bytes are not a picture
// file of this layout, are cut short, carry more than the header counts, or do not fit in
// conventional memory. Every line is checked, so the viewer may trust what it reads.
std::optional<PictureFile> readPictureFile(std::span<const uint8_t> bytes, std::string& error);

// The checks of `readPictureFile` alone, without copying the file's parts out.
bool checkPictureFile(std::span<const uint8_t> bytes, std::string& error);

// What DOS loads: the file after its MZ header (empty for a file shorter than that).
std::span<const uint8_t> loadImageOf(std::span<const uint8_t> bytes);

// Pixel lines.

// A picture as one colour number per pixel, rows top first: a palette index (8 bits), a
// colour number 0 to 2^bits - 1 (planar), or 0 / 1 for background / lit (1 bit).
struct Pixels {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> colours;
};

// The decoded size of the lines a header describes: `planes` plane lines per line (1 for
// 1-bit and 8-bit pictures) of `lineLength` bytes each. nullopt with a reason for a header
// that describes no valid picture.
struct LineShape {
    int planes = 1;
    std::size_t lineLength = 0;
};
std::optional<LineShape> lineShapeOf(const PictureHeader& header, std::string& error);

// One line or plane line in run-length code. Runs never reach past `decoded`, and data
// bytes of 0xC0 or above are always stored as runs.
void encodeRunLine(std::span<const uint8_t> decoded, std::vector<uint8_t>& out);

// Decodes one line or plane line of `lineLength` bytes from `stored` at `at`, appending
// them to `out` and leaving `at` on the byte after the line. A run that passes the end of
// the line is cut there. A run count of 0 (code 0xC0) decodes to nothing. False when the
// data ends before the line does.
bool decodeRunLine(std::span<const uint8_t> stored, std::size_t& at, std::size_t lineLength,
                   std::vector<uint8_t>& out);

// The stored lines of a picture of 1, 2 to 4 (planar) or 8 bits per pixel, raw or
// run-length coded; fills the header's width, height, bytesPerLine, bitsPerPixel and
// lineEncoding. Planar pictures get `bytesPerLine` = the bytes of one plane line.
std::vector<uint8_t> encodePixelLines(const Pixels& pixels, int bitsPerPixel, bool runLength,
                                      PictureHeader& header);

// Whether `stored` holds exactly `height` lines as the header describes them, each within
// the longest stored line; false with a reason otherwise. Nothing is decoded.
bool checkPixelLines(const PictureHeader& header, std::span<const uint8_t> stored,
                     std::string& error);

// The colour numbers of stored lines; nullopt with the reason `checkPixelLines` gives.
std::optional<Pixels> decodePixelLines(const PictureHeader& header, std::span<const uint8_t> stored,
                                       std::string& error);

} // namespace picture
