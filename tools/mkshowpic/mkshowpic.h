// mkshowpic: makes self-displaying pictures from ordinary images (JPEG, PNG, WebP, GIF, TIFF,
// HEIF, AVIF) and those of old PCs' paint programs (BMP, PCX, TGA, IFF ILBM and PBM, netpbm),
// and SVG drawings.
#pragma once

#include "picture/picture_file.h"
#include "tools/mkshowpic/encoding.h"
#include "tools/mkshowpic/target.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace mkshowpic {

// Exit statuses (sysexits).
inline constexpr int usageExit = 64;
inline constexpr int badImageExit = 65; // unreadable image, or too large for the format
inline constexpr int noInputExit = 66;  // the image or the viewer cannot be opened
inline constexpr int cannotCreateExit = 73;

// The largest file mkshowpic reads, an image or the viewer; a larger one is refused before it
// is read. It holds an uncompressed 24-bit image of 89 million pixels: only a nearly flat
// picture at 1 bit, run-length coded, could have more and still fit in conventional memory.
inline constexpr uint64_t maxInputBytes = uint64_t(256) << 20;

struct RgbaImage {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgba; // 4 bytes per pixel, rows top first
};

struct Colour {
    uint8_t r = 0, g = 0, b = 0;
};

struct MakeOptions {
    int bitsPerPixel = 8; // 1, 2, 3, 4 or 8
    Colour background{};  // under transparent pixels
    Encoding encoding = Encoding::smaller;
    bool dither = false; // no target: libimagequant's dithering while reducing
    // A target's screen: the picture made to fill it (as `fit` says) with the colours it can
    // show, dithered as `ditherKind` says (unset: the target's best) at `ditherStrength`.
    Target target = Target::none;
    Fit fit = Fit::contain;
    bool squarePixels = false; // the image is made for the target's pixels already
    std::optional<Dither> ditherKind{};
    float ditherStrength = 1;
    // Fitted by mkshowpic's own resampler, the same on every host (the web page's), rather
    // than libvips'.
    bool portableResampling = false;
};

// Whether the image is resampled to the target's screen.
inline bool fitted(const MakeOptions& options) {
    return options.target != Target::none && options.fit != Fit::none;
}

// libvips started once for the process, its untrusted loaders blocked; false if it cannot.
bool startImageLibrary();
// The same for a process that decodes no image itself (mkshowpic, whose decoder reads them):
// none of libvips' modules loaded, a tenth of a run's time saved.
bool startImageLibraryToResample();

// Decodes an image file's bytes (any of `readableFormats`, told by its first bytes; an SVG
// drawn at the size it will be fitted to, or its own size 1:1) to RGBA: turned
// upright by its EXIF orientation, in sRGB, transparent pixels laid over
// `options.background` (so every alpha is 255). The size in the image's header is checked
// before any pixel is decoded, so a small file that claims a huge picture is refused with
// the reason the picture would be (see `sourceFits`), not decoded; a file cut short or
// with more data than its pixels need is refused. nullopt with a reason (not naming the
// file) otherwise.
std::optional<RgbaImage> decodeImage(std::span<const uint8_t> bytes, const MakeOptions& options,
                                     std::string& error);

// Whether a picture of this size could be made with these options at all: 1 to 32767 pixels
// each way and, at the best coding, within conventional memory. False with the reason.
bool fitsTheFormat(int width, int height, const MakeOptions& options, std::string& error);

// Reduces the image to 2^bits colours (1 bit: lit where the picture is light) and lays it
// out as a picture file with the standard viewer. nullopt with a reason when the picture
// is too large for the format or for conventional memory, or the reduction fails.
std::optional<picture::PictureFile> makePicture(const RgbaImage& image, const MakeOptions& options,
                                                std::string& error);

// The palette reduction alone: one palette index per pixel and the palette (entries past
// the colours used are black). For 1 bit the palette is black and white.
struct Reduced {
    picture::Pixels pixels;
    picture::Palette palette{};
};
std::optional<Reduced> reduceColours(const RgbaImage& image, int bitsPerPixel, bool dither,
                                     std::string& error, float ditherStrength = 1);

// For a target: the image fitted to its screen (borders palette entry 0, black), its
// colours chosen among those the screen shows and dithered as the options say.
std::optional<Reduced> reduceForTarget(const RgbaImage& image, const MakeOptions& options,
                                       std::string& error);

// The options of a command line that make a picture (--target, --fit, --bits, --dither,
// --background, ...), read as mkshowpic reads them, defaults and all; nullopt with
// mkshowpic's own message for a bad one or for one that is not about the picture's making
// (an image, -o, --native, --preview, ...).
std::optional<MakeOptions> makeOptionsFrom(const std::vector<std::string>& args,
                                           std::string& error);

// A picture file made from RGBA pixels decoded elsewhere (by the web page's browser) with
// those options: transparent pixels laid over the background, fitted by the portable
// resampler. nullopt with the reason (an option's, or the picture's) otherwise.
std::optional<std::vector<uint8_t>>
pictureFromPixels(RgbaImage image, const std::vector<std::string>& options, std::string& error);

// Says `message` on standard error as mkshowpic's, in one line, and gives `status` back.
int fail(int status, const std::string& message);

// The whole command line (without the program name); messages go to standard error.
int runMkshowpic(const std::vector<std::string>& args);

} // namespace mkshowpic
