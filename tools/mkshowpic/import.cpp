// Image import through libvips: only the loaders it trusts with outside files, the size taken
// from the header and refused before a pixel is decoded, every warning of a loader (a cut
// file, data past the pixels) a refusal, then the picture turned upright, converted to sRGB
// and laid over the background.
#include "tools/mkshowpic/fit.h"
#include "tools/mkshowpic/mkshowpic.h"

#include <vips/vips.h>
#include <zlib.h>

#include <cstdint>
#include <cstring>
#include <memory>

namespace mkshowpic {

namespace {

// The first warning a loader gave while the image was read: a refusal's reason, never
// printed as the library's own line on standard error.
thread_local std::string firstWarning;

void keepWarning(const gchar*, GLogLevelFlags, const gchar* message, gpointer) {
    if (firstWarning.empty() && message) firstWarning = message;
}

} // namespace

// Once per process: loaders that libvips marks untrusted (ImageMagick, JPEG XL, PDF, SVG,
// ...) are blocked, the operation cache is off (it would keep decoded images, and it knows
// a buffer by its address alone), and one worker thread decodes.
bool startImageLibrary() {
    static const bool started = [] {
        g_log_set_default_handler(keepWarning, nullptr);
        if (VIPS_INIT("mkshowpic") != 0) return false;
        vips_block_untrusted_set(TRUE);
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
std::string vipsReason() {
    std::string said = vips_error_buffer();
    vips_error_clear();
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

} // namespace

std::optional<RgbaImage> decodeImage(std::span<const uint8_t> bytes, const MakeOptions& options,
                                     std::string& error) {
    if (!startImageLibrary()) {
        error = "the image library cannot start (" + vipsReason() + ")";
        return std::nullopt;
    }
    vips_error_clear();
    firstWarning.clear();
    if (bytes.empty() || !vips_foreign_find_load_buffer(bytes.data(), bytes.size())) {
        vips_error_clear();
        error = "not an image mkshowpic can read (JPEG, PNG, WebP, GIF, TIFF, HEIF or AVIF)";
        return std::nullopt;
    }
    vips_error_clear(); // what the loaders that looked at the bytes and passed said
    // Only the header is read here; the loader stops at the first warning when the pixels
    // are decoded, and reads them in order, once.
    ImagePtr image(vips_image_new_from_buffer(bytes.data(), bytes.size(), "", "access",
                                              VIPS_ACCESS_SEQUENTIAL, "fail_on",
                                              VIPS_FAIL_ON_WARNING, nullptr));
    if (!image) {
        refuse(error, "not an image mkshowpic can read");
        return std::nullopt;
    }
    int width = vips_image_get_width(image.get()), height = vips_image_get_height(image.get());
    if (vips_image_get_orientation_swap(image.get())) std::swap(width, height);
    if (!sourceFits(width, height, options, error)) return std::nullopt;
    if (!pngDataWithinItsSize(bytes, error)) return std::nullopt;

    // The pixels, as many as the header gives and no more, decoded once into memory; the
    // rest works on that copy.
    VipsImage* decoded = vips_image_copy_memory(image.get());
    if (!decoded) {
        refuse(error, "not an image mkshowpic can read");
        return std::nullopt;
    }
    image.reset(decoded);
    if (!apply(image, error,
               [](VipsImage* in, VipsImage** out) { return vips_autorot(in, out, nullptr); }))
        return std::nullopt;
    if (!toRgb(image, options, error)) return std::nullopt;

    std::size_t size = 0;
    std::unique_ptr<uint8_t, void (*)(void*)> rgb(
        static_cast<uint8_t*>(vips_image_write_to_memory(image.get(), &size)), g_free);
    width = vips_image_get_width(image.get());
    height = vips_image_get_height(image.get());
    std::size_t count = std::size_t(width) * std::size_t(height);
    if (!rgb || size != count * 3) {
        refuse(error, "the image's colours cannot be converted");
        return std::nullopt;
    }
    if (!sourceFits(width, height, options, error)) return std::nullopt;
    RgbaImage result;
    result.width = width;
    result.height = height;
    result.rgba.resize(count * 4);
    for (std::size_t i = 0; i < count; ++i) {
        std::memcpy(&result.rgba[i * 4], rgb.get() + i * 3, 3);
        result.rgba[i * 4 + 3] = 255;
    }
    return result;
}

} // namespace mkshowpic
