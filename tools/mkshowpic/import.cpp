// Image import through libvips: the format told by its first bytes and each read by the one
// loader made for it (libvips' own, ImageMagick's BMP, PCX, TGA and PAM coders under the
// project's policy, SDL_image's IFF reader), the size taken from the header and refused
// before a pixel is decoded, every warning of a loader (a cut file, data past the pixels) a
// refusal, then the picture turned upright, converted to sRGB and laid over the background.
#include "tools/mkshowpic/import.h"
#include "tools/mkshowpic/fit.h"
#include "tools/mkshowpic/ilbm_load.h"
#include "tools/mkshowpic/mkshowpic.h"
#include "tools/mkshowpic/sniff.h"

#include <dlfcn.h>
#include <gmodule.h>
#include <vips/vips.h>
#include <zlib.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <utility>

namespace mkshowpic {

namespace {

// The first warning a loader gave while the image was read: a refusal's reason, never
// printed as the library's own line on standard error.
thread_local std::string firstWarning;

void keepWarning(const gchar*, GLogLevelFlags, const gchar* message, gpointer) {
    if (firstWarning.empty() && message) firstWarning = message;
}

} // namespace

namespace {

// The project's ImageMagick policy (imagemagick/policy.xml): beside the program in the
// build tree, or where the installation put it. Empty when there is none.
std::string findMagickPolicy() {
    std::error_code failure;
    std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", failure);
    if (failure) return "";
    for (const char* relative : {"imagemagick", "../imagemagick", MKSHOWPIC_MAGICK_FROM_BIN,
                                 MKSHOWPIC_MAGICK_FROM_LIBEXEC}) {
        std::filesystem::path dir = (self.parent_path() / relative).lexically_normal();
        if (std::filesystem::is_regular_file(dir / "policy.xml", failure)) return dir.string();
    }
    return "";
}

std::string magickPolicyDir;

// What this process will read, when it says so before libvips starts: one format (the
// decoder), or nothing (mkshowpic itself, which resamples what its decoder read).
std::optional<ImageFormat> onlyFormat;
bool readsNothing = false;
// Whether libvips started with none of its modules (readsNothing).
bool startedWithoutModules = false;

// The libvips module that reads the format, if one does (libvips reads the rest itself).
const char* moduleFor(ImageFormat format) {
    switch (format) {
    case ImageFormat::heif:
        return "vips-heif";
    case ImageFormat::bmp:
    case ImageFormat::pcx:
    case ImageFormat::tga:
    case ImageFormat::pam:
    case ImageFormat::netpbm:
        return "vips-magick";
    default:
        return nullptr;
    }
}

// libvips loads all its modules as it starts (ImageMagick's, libheif's, poppler's, libjxl's,
// OpenSlide's, with all their libraries: half of a decoder's start). Told the one format,
// it is pointed where there are none and the format's own is loaded from beside libvips.
void keepModulesOut() {
    setenv("VIPSHOME", "/nonexistent", 1);
}

void loadModuleFor(ImageFormat format) {
    const char* module = moduleFor(format);
    Dl_info library{};
    if (!module || !dladdr(reinterpret_cast<void*>(&vips_init), &library) || !library.dli_fname)
        return;
    const std::filesystem::path path = std::filesystem::path(library.dli_fname).parent_path() /
                                       ("vips-modules-" + std::to_string(VIPS_MAJOR_VERSION) + "." +
                                        std::to_string(VIPS_MINOR_VERSION)) /
                                       (std::string(module) + ".so");
    if (GModule* loaded = g_module_open(path.c_str(), G_MODULE_BIND_LAZY))
        g_module_make_resident(loaded);
}

// Loaders that libvips marks untrusted are blocked (once the modules are loaded: the mark
// is set on the loaders there are) but for the three that mkshowpic calls for its own
// formats (ImageMagick's, netpbm's and SVG's).
void blockUntrustedLoaders() {
    vips_block_untrusted_set(TRUE);
    for (const char* loader : {"VipsForeignLoadMagickBuffer", "VipsForeignLoadPpmSource",
                               "VipsForeignLoadSvgBuffer"})
        vips_operation_block_set(loader, FALSE);
}

} // namespace

void startImageLibraryFor(ImageFormat format) {
    onlyFormat = format;
    startImageLibrary();
}

bool startImageLibraryToResample() {
    readsNothing = true;
    return startImageLibrary();
}

// Once per process: the untrusted loaders blocked, the operation cache off (it would keep
// decoded images, and it knows a buffer by its address alone), and one worker thread decodes.
// ImageMagick is pointed at the project's policy before it starts.
bool startImageLibrary() {
    static const bool started = [] {
        g_log_set_default_handler(keepWarning, nullptr);
        magickPolicyDir = findMagickPolicy();
        if (!magickPolicyDir.empty()) setenv("MAGICK_CONFIGURE_PATH", magickPolicyDir.c_str(), 1);
        if (onlyFormat || readsNothing) keepModulesOut();
        if (VIPS_INIT("mkshowpic") != 0) return false;
        if (onlyFormat) loadModuleFor(*onlyFormat);
        startedWithoutModules = !onlyFormat && readsNothing;
        blockUntrustedLoaders();
        vips_cache_set_max(0);
        vips_concurrency_set(1);
        return true;
    }();
    return started;
}

namespace {

struct Unref {
    void operator()(VipsImage* image) const { g_object_unref(image); }
};
using ImagePtr = std::unique_ptr<VipsImage, Unref>;

// The first line of what libvips said went wrong and the first warning, both then cleared.
// A seek past the end is no fault: libheif looks for boxes there, and libvips notes each
// look as an error whatever became of it.
std::string vipsReason() {
    std::string said = vips_error_buffer();
    vips_error_clear();
    while (said.rfind("source: bad seek", 0) == 0 && said.find('\n') != std::string::npos)
        said.erase(0, said.find('\n') + 1);
    std::size_t end = said.find('\n');
    if (end != std::string::npos) said.resize(end);
    if (!firstWarning.empty()) said += (said.empty() ? "" : ": ") + firstWarning;
    firstWarning.clear();
    return said.empty() ? "no reason given" : said;
}

bool refuse(std::string& error, const std::string& what) {
    error = what + " (" + vipsReason() + ")";
    return false;
}

// Replaces `image` by what `step` made of it; false (with the reason) when the step failed.
template <class Step> bool apply(ImagePtr& image, std::string& error, Step step) {
    VipsImage* out = nullptr;
    if (step(image.get(), &out) != 0)
        return refuse(error, "the image's colours cannot be converted");
    image.reset(out);
    return true;
}

// Every colour space libvips knows (grey and 16-bit ones, CMYK, an embedded ICC profile) to
// 8-bit sRGB; transparent pixels over the background; three bands.
bool toRgb(ImagePtr& image, const MakeOptions& options, std::string& error) {
    if (vips_image_get_typeof(image.get(), VIPS_META_ICC_NAME)) {
        VipsImage* out = nullptr;
        if (vips_icc_transform(image.get(), &out, "srgb", "embedded", TRUE, nullptr) == 0)
            image.reset(out);
        else
            vips_error_clear(); // a profile lcms cannot use: the pixels are taken as they are
    }
    if (!apply(image, error, [](VipsImage* in, VipsImage** out) {
            return vips_colourspace(in, out, VIPS_INTERPRETATION_sRGB, nullptr);
        }))
        return false;
    if (vips_image_hasalpha(image.get())) {
        const double rgb[3] = {double(options.background.r), double(options.background.g),
                               double(options.background.b)};
        VipsArrayDouble* background = vips_array_double_new(rgb, 3);
        bool flattened = apply(image, error, [&](VipsImage* in, VipsImage** out) {
            return vips_flatten(in, out, "background", background, nullptr);
        });
        vips_area_unref(VIPS_AREA(background));
        if (!flattened) return false;
    }
    if (vips_image_get_bands(image.get()) > 3 &&
        !apply(image, error, [](VipsImage* in, VipsImage** out) {
            return vips_extract_band(in, out, 0, "n", 3, nullptr);
        }))
        return false;
    if (vips_image_get_bands(image.get()) != 3) {
        error = "the image's colours cannot be read as RGB";
        return false;
    }
    return apply(image, error,
                 [](VipsImage* in, VipsImage** out) { return vips_cast_uchar(in, out, nullptr); });
}

uint32_t bigEndian32(const uint8_t* p) {
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
}

// The bytes a PNG's pixel data inflates to by its header (one filter byte a line, Adam7's
// seven passes when interlaced); 0 for a header libpng will refuse itself.
uint64_t pngDataSize(const uint8_t* header) {
    uint64_t width = bigEndian32(header), height = bigEndian32(header + 4);
    unsigned depth = header[8], type = header[9], interlaced = header[12];
    const unsigned channels[] = {1, 0, 3, 1, 2, 0, 4};
    if (type > 6 || channels[type] == 0 || depth == 0 || depth > 16) return 0;
    uint64_t bits = uint64_t(channels[type]) * depth;
    auto lines = [&](uint64_t w, uint64_t h) { return w == 0 ? 0 : h * (1 + (w * bits + 7) / 8); };
    if (!interlaced) return lines(width, height);
    // Each pass: its first column and row, and its steps across and down.
    const unsigned pass[7][4] = {{0, 0, 8, 8}, {4, 0, 8, 8}, {0, 4, 4, 8}, {2, 0, 4, 4},
                                 {0, 2, 2, 4}, {1, 0, 2, 2}, {0, 1, 1, 2}};
    uint64_t total = 0;
    for (const auto& p : pass) {
        uint64_t w = width > p[0] ? (width - p[0] + p[2] - 1) / p[2] : 0;
        uint64_t h = height > p[1] ? (height - p[1] + p[3] - 1) / p[3] : 0;
        total += lines(w, h);
    }
    return total;
}

// A PNG whose pixel data inflates to more than its header's size is refused after that
// size and one byte more are inflated: libpng would inflate all the rest (a small file
// can hold gigabytes) before it only warned. Anything else wrong is left to libpng.
bool pngDataWithinItsSize(std::span<const uint8_t> bytes, std::string& error) {
    static const uint8_t signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    if (bytes.size() < 33 || std::memcmp(bytes.data(), signature, 8) != 0 ||
        std::memcmp(bytes.data() + 12, "IHDR", 4) != 0)
        return true;
    uint64_t expected = pngDataSize(bytes.data() + 16);
    if (expected == 0) return true;
    z_stream z{};
    if (inflateInit(&z) != Z_OK) return true;
    uint8_t scratch[16384];
    uint64_t inflated = 0;
    int status = Z_OK;
    for (std::size_t at = 8; status == Z_OK && bytes.size() - at >= 12;) {
        uint64_t length = bigEndian32(bytes.data() + at);
        const uint8_t* type = bytes.data() + at + 4;
        if (length > bytes.size() - at - 12) break;
        if (std::memcmp(type, "IDAT", 4) == 0) {
            z.next_in = const_cast<uint8_t*>(type + 4);
            z.avail_in = uInt(length);
            while (status == Z_OK && z.avail_in > 0 && inflated <= expected) {
                z.next_out = scratch;
                z.avail_out = sizeof scratch;
                status = inflate(&z, Z_NO_FLUSH);
                inflated += sizeof scratch - z.avail_out;
                if (status == Z_BUF_ERROR) status = Z_OK; // wants the next chunk's bytes
            }
            if (inflated > expected) break;
        }
        at += 12 + length;
    }
    inflateEnd(&z);
    if (inflated <= expected) return true;
    error = "not an image mkshowpic can read (its pixel data holds more than the " +
            std::to_string(bigEndian32(bytes.data() + 16)) + " x " +
            std::to_string(bigEndian32(bytes.data() + 20)) + " pixels of its header)";
    return false;
}

// The scale an SVG is drawn at: 1:1 its own size, fitted as large as the screen needs it
// (the larger of its two scales, so that the fitting only shrinks it), so that edges stay
// sharp.
double svgScale(int width, int height, const MakeOptions& options) {
    if (!fitted(options)) return 1;
    Placement place =
        placeOnScreen(width, height, modeOf(options.target), options.fit, options.squarePixels);
    return std::max(double(place.scaledWidth) / width, double(place.scaledHeight) / height);
}

// The image of an IFF picture: its RGBA pixels, decoded whole (the reader has no other way).
VipsImage* ilbmImage(std::span<const uint8_t> bytes, const Sniffed& sniffed) {
    std::string reason;
    std::optional<std::vector<uint8_t>> rgba =
        decodeIlbm(bytes, sniffed.width, sniffed.height, reason);
    if (!rgba) {
        vips_error("ilbmload", "%s", reason.c_str());
        return nullptr;
    }
    ImagePtr raw(vips_image_new_from_memory_copy(rgba->data(), rgba->size(), sniffed.width,
                                                 sniffed.height, 4, VIPS_FORMAT_UCHAR));
    VipsImage* out = nullptr;
    if (!raw || vips_copy(raw.get(), &out, "interpretation", VIPS_INTERPRETATION_sRGB, nullptr))
        return nullptr;
    return out;
}

// A one-bit PCX of 8 x 1 pixels, the first lit: what ImageMagick makes of it tells whether
// its reader takes 1 for black (the palette's 0 and 1 are black and white, as ZSoft's own
// programs write them and read them).
std::vector<uint8_t> oneBitPcx() {
    std::vector<uint8_t> pcx(128 + 2);
    pcx[0] = 0x0A;
    pcx[1] = 5;
    pcx[3] = 1;
    pcx[8] = 7;                        // the last column
    pcx[19] = pcx[20] = pcx[21] = 255; // palette entry 1 white
    pcx[65] = 1;                       // one plane
    pcx[66] = 2;                       // bytes a line
    pcx[128] = 0x80;
    return pcx;
}

bool magickInvertsOneBitPcx() {
    static const bool inverts = [] {
        std::vector<uint8_t> pcx = oneBitPcx();
        VipsImage* image = nullptr;
        if (vips_magickload_buffer(pcx.data(), pcx.size(), &image, nullptr) != 0) {
            vips_error_clear();
            return false;
        }
        ImagePtr owned(image);
        double* first = nullptr;
        int bands = 0;
        bool read = vips_getpoint(image, &first, &bands, 0, 0, nullptr) == 0 && bands > 0;
        bool black = read && first[0] < 128;
        g_free(first);
        vips_error_clear();
        return black;
    }();
    return inverts;
}

// Plain PBM's digits may stand without spaces between them, which libvips' reader takes for
// one number: ImageMagick reads it, as it reads PAM. libvips reads the other netpbm kinds.
bool readByMagick(std::span<const uint8_t> bytes, ImageFormat format) {
    return format == ImageFormat::bmp || format == ImageFormat::pcx || format == ImageFormat::tga ||
           format == ImageFormat::pam || (format == ImageFormat::netpbm && bytes[1] == '1');
}

VipsImage* magickImage(std::span<const uint8_t> bytes, ImageFormat format) {
    if (magickPolicyDir.empty()) {
        vips_error("mkshowpic", "ImageMagick's policy for mkshowpic is not installed");
        return nullptr;
    }
    VipsImage* out = nullptr;
    if (vips_magickload_buffer(const_cast<uint8_t*>(bytes.data()), bytes.size(), &out, "access",
                               VIPS_ACCESS_SEQUENTIAL, "fail_on", VIPS_FAIL_ON_WARNING,
                               nullptr) != 0)
        return nullptr;
    bool oneBitPcx = format == ImageFormat::pcx && bytes[3] == 1 && bytes[65] == 1;
    if (!oneBitPcx || !magickInvertsOneBitPcx()) return out;
    ImagePtr read(out);
    return vips_invert(read.get(), &out, nullptr) == 0 ? out : nullptr;
}

// The image as the format's own loader reads its header (its pixels come when asked for,
// in order and once); ImageMagick's coders and the IFF reader decode it whole here. An SVG
// is drawn and a WebP decoded at `scale`.
VipsImage* openImage(std::span<const uint8_t> bytes, const Sniffed& sniffed, double scale) {
    if (readByMagick(bytes, sniffed.format)) return magickImage(bytes, sniffed.format);
    void* data = const_cast<uint8_t*>(bytes.data());
    const std::size_t size = bytes.size();
    VipsImage* out = nullptr;
    const auto seq = VIPS_ACCESS_SEQUENTIAL;
    const auto fail = VIPS_FAIL_ON_WARNING;
    int status = -1;
    switch (sniffed.format) {
    case ImageFormat::jpeg:
        status = vips_jpegload_buffer(data, size, &out, "access", seq, "fail_on", fail, nullptr);
        break;
    case ImageFormat::png:
        status = vips_pngload_buffer(data, size, &out, "access", seq, "fail_on", fail, nullptr);
        break;
    case ImageFormat::webp:
        status = vips_webpload_buffer(data, size, &out, "scale", scale, "access", seq, "fail_on",
                                      fail, nullptr);
        break;
    case ImageFormat::gif:
        status = vips_gifload_buffer(data, size, &out, "access", seq, "fail_on", fail, nullptr);
        break;
    case ImageFormat::tiff:
        status = vips_tiffload_buffer(data, size, &out, "access", seq, "fail_on", fail, nullptr);
        break;
    case ImageFormat::heif:
        status = vips_heifload_buffer(data, size, &out, "access", seq, "fail_on", fail, nullptr);
        break;
    case ImageFormat::netpbm: {
        VipsSource* source = vips_source_new_from_memory(data, size);
        if (!source) return nullptr;
        status = vips_ppmload_source(source, &out, "access", seq, "fail_on", fail, nullptr);
        g_object_unref(source);
        break;
    }
    case ImageFormat::svg:
        status = vips_svgload_buffer(data, size, &out, "scale", scale, "access", seq, "fail_on",
                                     fail, nullptr);
        break;
    case ImageFormat::ilbm:
        return ilbmImage(bytes, sniffed);
    default: // read above, or unknown
        break;
    }
    return status == 0 ? out : nullptr;
}

uint64_t decodingMemoryBytes = 0;

// What libheif holds at once, at the least, to decode a HEIF or AVIF image: it decodes the
// whole picture (libheif 1.15 has no way to decode less of it, nor smaller) into planes of
// luma, chroma (4:2:0 at the least) and alpha, and converts them to interleaved samples,
// twice as many bytes for more than 8 bits a sample. Its decoder's own frames, and the
// copy libvips makes, come on top: some twice as much in all.
uint64_t heifLeastBytes(VipsImage* image) {
    const uint64_t pixels =
        uint64_t(vips_image_get_width(image)) * uint64_t(vips_image_get_height(image));
    const uint64_t bands = uint64_t(vips_image_get_bands(image));
    int depth = 8;
    if (vips_image_get_typeof(image, "heif-bitdepth") &&
        vips_image_get_int(image, "heif-bitdepth", &depth) != 0)
        vips_error_clear();
    const uint64_t halves = 3 + (bands > 3 ? 2 : 0) + 2 * bands; // half bytes a pixel
    return pixels * halves / 2 * (depth > 8 ? 2 : 1);
}

// A HEIF image that memory may not hold: why, and whether surely.
struct HeifMemory {
    bool surely = false, likely = false;
    std::string refusal;
};

HeifMemory heifMemory(VipsImage* image, const Sniffed& sniffed) {
    if (sniffed.format != ImageFormat::heif || decodingMemoryBytes == 0) return {};
    const uint64_t least = heifLeastBytes(image);
    return {least > decodingMemoryBytes, least * 3 > decodingMemoryBytes,
            "not an image mkshowpic can read (a HEIF or AVIF image is decoded whole, and its " +
                std::to_string(vips_image_get_width(image)) + " x " +
                std::to_string(vips_image_get_height(image)) + " pixels need more than the " +
                std::to_string(decodingMemoryBytes >> 20) + " MB that decoding may take)"};
}

// The smallest whole factor that brings the image within maxDecodedPixels.
int shrinkFactor(int width, int height) {
    int k = 2;
    while (uint64_t((width + k - 1) / k) * uint64_t((height + k - 1) / k) > maxDecodedPixels)
        ++k;
    return k;
}

// A WebP's size by its first chunk (VP8X's canvas, VP8L's or VP8's frame); 0 x 0 when it
// says none. Only to choose the scale: libwebp reads the header again.
std::pair<uint64_t, uint64_t> webpSize(std::span<const uint8_t> b) {
    auto at = [&](std::size_t i) { return uint64_t(b[i]); };
    if (b.size() < 30) return {0, 0};
    if (std::memcmp(b.data() + 12, "VP8X", 4) == 0)
        return {1 + (at(24) | at(25) << 8 | at(26) << 16),
                1 + (at(27) | at(28) << 8 | at(29) << 16)};
    if (std::memcmp(b.data() + 12, "VP8L", 4) == 0 && b[20] == 0x2F) {
        const uint64_t bits = at(21) | at(22) << 8 | at(23) << 16 | at(24) << 24;
        return {1 + (bits & 0x3FFF), 1 + (bits >> 14 & 0x3FFF)};
    }
    if (std::memcmp(b.data() + 12, "VP8 ", 4) == 0 && b[23] == 0x9D && b[24] == 0x01 &&
        b[25] == 0x2A)
        return {(at(26) | at(27) << 8) & 0x3FFF, (at(28) | at(29) << 8) & 0x3FFF};
    return {0, 0};
}

// The scale a WebP to be fitted is decoded at: 1 / k when it has more than maxDecodedPixels
// (libwebp scales as it decodes; libvips' loader, asked for the image 1:1 first, would
// reserve its whole canvas).
double webpScale(std::span<const uint8_t> bytes, const MakeOptions& options) {
    const auto [width, height] = webpSize(bytes);
    if (!fitted(options) || width * height <= maxDecodedPixels) return 1;
    return 1.0 / shrinkFactor(int(width), int(height));
}

// An image over maxDecodedPixels, to be fitted: each k x k box of its pixels becomes one as
// it is read (a JPEG's decoder scales by 2, 4 or 8 itself first, a WebP's by k), in order,
// so that the whole image is never in memory. One kept 1:1 is refused.
bool shrinkWhileReading(ImagePtr& image, std::span<const uint8_t> bytes, const Sniffed& sniffed,
                        const MakeOptions& options, std::string& error) {
    const int width = vips_image_get_width(image.get()),
              height = vips_image_get_height(image.get());
    if (!fitted(options)) {
        error = "an image kept 1:1 has at most " + std::to_string(maxDecodedPixels / 1'000'000) +
                " million pixels; this image is " + std::to_string(width) + " x " +
                std::to_string(height) + " (--target fits it to a screen)";
        return false;
    }
    int k = shrinkFactor(width, height);
    if (sniffed.format == ImageFormat::jpeg) {
        int byDecoder = k >= 8 ? 8 : k >= 4 ? 4 : 2;
        VipsImage* smaller = nullptr;
        if (vips_jpegload_buffer(const_cast<uint8_t*>(bytes.data()), bytes.size(), &smaller,
                                 "shrink", byDecoder, "access", VIPS_ACCESS_SEQUENTIAL, "fail_on",
                                 VIPS_FAIL_ON_WARNING, nullptr) != 0)
            return refuse(error, "not an image mkshowpic can read");
        image.reset(smaller);
        if (uint64_t(vips_image_get_width(smaller)) * uint64_t(vips_image_get_height(smaller)) <=
            maxDecodedPixels)
            return true;
        k = shrinkFactor(vips_image_get_width(smaller), vips_image_get_height(smaller));
    }
    if (sniffed.format == ImageFormat::webp) {
        // One whose first chunk did not tell its size: libwebp scales as it decodes, to the
        // nearest whole size (no larger than k boxes). The image read 1:1 goes first.
        image.reset();
        ImagePtr smaller(openImage(bytes, sniffed, 1.0 / k));
        if (!smaller) return refuse(error, "not an image mkshowpic can read");
        image = std::move(smaller);
        return true;
    }
    return apply(image, error, [k](VipsImage* in, VipsImage** out) {
        return vips_shrink(in, out, double(k), double(k), nullptr);
    });
}

} // namespace

void limitDecodingMemory(uint64_t bytes) {
    decodingMemoryBytes = bytes;
}

VipsImage* decodeToRgb(std::span<const uint8_t> bytes, const MakeOptions& options,
                       std::string& error) {
    if (!startImageLibrary()) {
        error = "the image library cannot start (" + vipsReason() + ")";
        return nullptr;
    }
    vips_error_clear();
    firstWarning.clear();
    const Sniffed sniffed = sniffImage(bytes);
    if (sniffed.format == ImageFormat::unknown) {
        error = std::string("not an image mkshowpic can read (") + readableFormats + ")";
        return nullptr;
    }
    // A process that said it would read nothing reads after all: its format's module now.
    if (startedWithoutModules) {
        loadModuleFor(sniffed.format);
        blockUntrustedLoaders();
    }
    // A size its header gives plainly is checked before any decoder runs.
    if (sniffed.width && !sourceFits(sniffed.width, sniffed.height, options, error)) return nullptr;
    double scale = sniffed.format == ImageFormat::webp ? webpScale(bytes, options) : 1;
    if (sniffed.format == ImageFormat::svg) {
        ImagePtr header(openImage(bytes, sniffed, 1));
        if (!header) {
            refuse(error, "not an image mkshowpic can read");
            return nullptr;
        }
        scale = svgScale(vips_image_get_width(header.get()), vips_image_get_height(header.get()),
                         options);
    }
    ImagePtr image(openImage(bytes, sniffed, scale));
    if (!image) {
        refuse(error, "not an image mkshowpic can read");
        return nullptr;
    }
    int width = vips_image_get_width(image.get()), height = vips_image_get_height(image.get());
    if (vips_image_get_orientation_swap(image.get())) std::swap(width, height);
    if (!sourceFits(width, height, options, error)) return nullptr;
    // A HEIF image's decoding that fails where it may well need more memory than there is,
    // or says that memory ran out, fails for that (libheif may say that its decoder failed,
    // or that it does not support the colour conversion it had no memory for).
    const HeifMemory heif = heifMemory(image.get(), sniffed);
    if (heif.surely) {
        error = heif.refusal;
        return nullptr;
    }
    if (!pngDataWithinItsSize(bytes, error)) return nullptr;
    if (!netpbmHoldsItsSamples(bytes, error)) {
        error = "not an image mkshowpic can read (" + error + ")";
        return nullptr;
    }
    if (uint64_t(width) * uint64_t(height) > maxDecodedPixels &&
        !shrinkWhileReading(image, bytes, sniffed, options, error))
        return nullptr;
    // The pixels, as many as the header gives and no more, decoded once into memory in
    // sRGB (each step works on a pixel alone, so that the order of the turn and the colours
    // changes nothing); a picture to be turned is turned from that copy.
    if (!toRgb(image, options, error)) return nullptr;
    VipsImage* decoded = vips_image_copy_memory(image.get());
    if (!decoded) {
        refuse(error, "not an image mkshowpic can read");
        if (heif.likely ||
            (!heif.refusal.empty() && error.find("Memory allocation") != std::string::npos))
            error = heif.refusal;
        return nullptr;
    }
    image.reset(decoded);
    if (vips_image_get_orientation(image.get()) > 1) {
        if (!apply(image, error,
                   [](VipsImage* in, VipsImage** out) { return vips_autorot(in, out, nullptr); }))
            return nullptr;
        if (!(decoded = vips_image_copy_memory(image.get()))) {
            refuse(error, "the image cannot be turned upright");
            return nullptr;
        }
        image.reset(decoded);
    }
    if (!sourceFits(vips_image_get_width(image.get()), vips_image_get_height(image.get()), options,
                    error))
        return nullptr;
    return image.release();
}

std::optional<RgbaImage> decodeImageHere(std::span<const uint8_t> bytes, const MakeOptions& options,
                                         std::string& error) {
    ImagePtr image(decodeToRgb(bytes, options, error));
    if (!image) return std::nullopt;
    RgbaImage result;
    result.width = vips_image_get_width(image.get());
    result.height = vips_image_get_height(image.get());
    const std::size_t count = std::size_t(result.width) * std::size_t(result.height);
    const auto* rgb = static_cast<const uint8_t*>(VIPS_IMAGE_ADDR(image.get(), 0, 0));
    result.rgba.resize(count * 4);
    for (std::size_t i = 0; i < count; ++i) {
        std::memcpy(&result.rgba[i * 4], rgb + i * 3, 3);
        result.rgba[i * 4 + 3] = 255;
    }
    return result;
}

} // namespace mkshowpic

namespace mkshowpic {

namespace {

// Decodes `bytes` whole and cut in half, the result let go: a decoder's modules, messages
// and the rest are loaded on the way.
void decodeAndForget(const std::vector<uint8_t>& bytes) {
    for (std::size_t size : {bytes.size(), bytes.size() / 2}) {
        std::string ignored;
        ImagePtr image(decodeToRgb(std::span(bytes.data(), size), {}, ignored));
    }
    vips_error_clear();
    firstWarning.clear();
}

std::vector<uint8_t> bytesOf(std::string_view text) {
    return std::vector<uint8_t>(text.begin(), text.end());
}

// A 1 x 1 picture in the formats ImageMagick reads for mkshowpic.
std::vector<uint8_t> magickProbe(ImageFormat format) {
    using namespace std::string_view_literals;
    switch (format) {
    case ImageFormat::bmp:
        return bytesOf("BM\x3A\0\0\0\0\0\0\0\x36\0\0\0\x28\0\0\0\1\0\0\0\1\0\0\0\1\0\x18\0\0\0\0\0"
                       "\4\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\x10\x20\x30\0"sv);
    case ImageFormat::tga:
        return bytesOf("\0\0\2\0\0\0\0\0\0\0\0\0\1\0\1\0\x18\0\x10\x20\x30"sv);
    case ImageFormat::pam:
        return bytesOf("P7\nWIDTH 1\nHEIGHT 1\nDEPTH 3\nMAXVAL 255\nTUPLTYPE RGB\nENDHDR\nabc");
    case ImageFormat::netpbm:
        return bytesOf("P1\n1 1\n0\n");
    case ImageFormat::pcx:
        return oneBitPcx();
    default:
        return {};
    }
}

// An SVG with text in the three generic families and a PNG and a JPEG drawn into it: the
// fonts and gdk-pixbuf's loaders that such drawings need.
std::vector<uint8_t> svgProbe() {
    std::string svg = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"8\" height=\"8\">";
    for (const char* family : {"sans-serif", "serif", "monospace"})
        svg += std::string("<text font-family=\"") + family + "\" y=\"8\">Ag</text>";
    VipsImage* black = nullptr;
    if (vips_black(&black, 2, 2, "bands", 3, nullptr) == 0) {
        ImagePtr owned(black);
        for (const char* type : {"png", "jpeg"}) {
            void* buffer = nullptr;
            std::size_t length = 0;
            int status = std::string(type) == "png"
                             ? vips_pngsave_buffer(black, &buffer, &length, nullptr)
                             : vips_jpegsave_buffer(black, &buffer, &length, nullptr);
            if (status != 0) continue;
            gchar* base64 = g_base64_encode(static_cast<const guchar*>(buffer), length);
            svg += std::string("<image width=\"2\" height=\"2\" href=\"data:image/") + type +
                   ";base64," + base64 + "\"/>";
            g_free(base64);
            g_free(buffer);
        }
    }
    return bytesOf(svg + "</svg>");
}

// A 16 x 1 IFF picture of one plane.
std::vector<uint8_t> ilbmProbe() {
    using namespace std::string_view_literals;
    return bytesOf("FORM\0\0\0\x38"
                   "ILBM"
                   "BMHD\0\0\0\x14\0\x10\0\1\0\0\0\0\1\0\0\0\0\0\1\1\0\x10\0\1"
                   "CMAP\0\0\0\6\0\0\0\xFF\xFF\xFF"
                   "BODY\0\0\0\2\x5A\xA5"sv);
}

} // namespace

void prepareToDecode(ImageFormat format) {
    if (!startImageLibrary()) return;
    switch (format) {
    case ImageFormat::bmp:
    case ImageFormat::tga:
    case ImageFormat::pam:
    case ImageFormat::netpbm:
        decodeAndForget(magickProbe(format));
        break;
    case ImageFormat::pcx:
        magickInvertsOneBitPcx();
        decodeAndForget(magickProbe(format));
        break;
    case ImageFormat::svg:
        decodeAndForget(svgProbe());
        break;
    case ImageFormat::ilbm:
        decodeAndForget(ilbmProbe());
        break;
    default:
        break;
    }
}

} // namespace mkshowpic
