// Which format an image file is, told by its first bytes alone, before any decoder sees it:
// each format goes to the one loader made for it, so that bytes that are none of these
// (PDF, PostScript, ImageMagick's scripts and text coders, ...) never reach a decoder.
#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace mkshowpic {

enum class ImageFormat {
    unknown,
    jpeg,
    png,
    webp,
    gif,
    tiff,
    heif, // HEIC and AVIF
    bmp,  // Windows and OS/2 bitmaps
    pcx,
    tga,
    ilbm,   // IFF ILBM and PBM (Deluxe Paint's LBM)
    netpbm, // PBM, PGM and PPM, plain and raw (P1 to P6)
    pam,    // P7
    svg,
};

struct Sniffed {
    ImageFormat format = ImageFormat::unknown;
    // The size a plain field of the header gives (BMP, PCX, TGA, ILBM), checked before the
    // decoder runs; 0 where the decoder's own header reading tells it.
    int width = 0, height = 0;
};

Sniffed sniffImage(std::span<const uint8_t> bytes);

// The formats mkshowpic reads, for the message that refuses any other.
inline constexpr const char* readableFormats =
    "JPEG, PNG, WebP, GIF, TIFF, HEIF, AVIF, BMP, PCX, TGA, IFF ILBM, netpbm or SVG";

// A netpbm file (P1 to P7) holds every sample its header promises: the library's reader
// takes a short file for a whole one. False with the reason otherwise.
bool netpbmHoldsItsSamples(std::span<const uint8_t> bytes, std::string& error);

} // namespace mkshowpic
