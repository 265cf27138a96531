// mkshowpic's image import: the formats it reads and those it leaves out, files cut short
// and inflate bombs refused, pictures turned upright, colours brought to 8-bit sRGB and
// transparent pixels laid over the background. The images are made here with libvips.
#include "platform/files/whole_file.h"
#include "tools/mkshowpic/mkshowpic.h"
#include "viewer_fixture.h"

#include "tests/platform/temp_dir.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <vips/vips.h>
#include <zlib.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>

namespace showpic::testing {
namespace {

using Bytes = std::vector<uint8_t>;
using Rgb = std::array<uint8_t, 3>;

struct Unref {
    void operator()(VipsImage* image) const { g_object_unref(image); }
};
using Image = std::unique_ptr<VipsImage, Unref>;

bool vipsStarted() {
    static const bool started = VIPS_INIT("mkshowpic_import_test") == 0;
    return started;
}

// An image of `bands` bands from samples of type T, rows top first.
template <class T>
Image imageOf(int width, int height, int bands, const std::vector<T>& samples,
              VipsInterpretation interpretation) {
    EXPECT_TRUE(vipsStarted());
    EXPECT_EQ(samples.size(), std::size_t(width) * std::size_t(height) * std::size_t(bands));
    VipsBandFormat format = sizeof(T) == 1 ? VIPS_FORMAT_UCHAR : VIPS_FORMAT_USHORT;
    Image raw(vips_image_new_from_memory_copy(samples.data(), samples.size() * sizeof(T), width,
                                              height, bands, format));
    VipsImage* out = nullptr;
    EXPECT_EQ(vips_copy(raw.get(), &out, "interpretation", interpretation, nullptr), 0);
    return Image(out);
}

// The image as a file of the format its suffix names (with libvips' save options after it,
// ".jpg[Q=95]").
Bytes saved(const Image& image, const std::string& suffix) {
    void* buffer = nullptr;
    std::size_t length = 0;
    if (vips_image_write_to_buffer(image.get(), suffix.c_str(), &buffer, &length, nullptr) != 0) {
        ADD_FAILURE() << suffix << ": " << vips_error_buffer();
        vips_error_clear();
        return {};
    }
    Bytes bytes(static_cast<uint8_t*>(buffer), static_cast<uint8_t*>(buffer) + length);
    g_free(buffer);
    return bytes;
}

// A photograph-like 96 x 64 RGB image: smooth gradients under a fine pattern, so that every
// format's data runs to the file's end.
Image photo() {
    std::vector<uint8_t> rgb;
    for (int y = 0; y < 64; ++y) {
        for (int x = 0; x < 96; ++x) {
            rgb.push_back(uint8_t(x * 2 + (x * y) % 23));
            rgb.push_back(uint8_t(y * 3 + (x ^ y) % 17));
            rgb.push_back(uint8_t(128 + (x - y) + (x * 7 + y * 3) % 29));
        }
    }
    return imageOf(96, 64, 3, rgb, VIPS_INTERPRETATION_sRGB);
}

// Blocks of flat colour, 16 x 8 pixels each, that lossy formats keep close.
Rgb blockColour(int x, int y) {
    static const Rgb colours[] = {{230, 30, 30}, {30, 200, 40}, {40, 60, 220}, {240, 240, 240}};
    return colours[(x / 16 + y / 8) % 4];
}

Image blocks(int width, int height) {
    std::vector<uint8_t> rgb;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            for (uint8_t c : blockColour(x, y))
                rgb.push_back(c);
    return imageOf(width, height, 3, rgb, VIPS_INTERPRETATION_sRGB);
}

Rgb pixelOf(const mkshowpic::RgbaImage& image, int x, int y) {
    const uint8_t* p =
        &image.rgba[(std::size_t(y) * std::size_t(image.width) + std::size_t(x)) * 4];
    return {p[0], p[1], p[2]};
}

bool near(const Rgb& a, const Rgb& b, int tolerance) {
    for (int c = 0; c < 3; ++c)
        if (std::abs(a[c] - b[c]) > tolerance) return false;
    return true;
}

std::optional<mkshowpic::RgbaImage> decoded(const Bytes& bytes, std::string& error,
                                            const mkshowpic::MakeOptions& options = {}) {
    return mkshowpic::decodeImage(bytes, options, error);
}

struct Format {
    const char* name;
    const char* suffix; // libvips' saver and its options
    int tolerance;      // how far a lossy format's colours may be off
};

std::ostream& operator<<(std::ostream& out, const Format& f) {
    return out << f.name;
}

const Format keptFormats[] = {
    {"png", ".png", 0},
    {"jpeg", ".jpg[Q=95]", 12},
    {"webp", ".webp[Q=95]", 12},
    {"gif", ".gif", 0},
    {"tiff", ".tif", 0},
    {"avif", ".avif[Q=95,compression=av1]", 16},
    {"heic", ".heic[Q=95,compression=hevc]", 16},
};

class KeptFormat : public ::testing::TestWithParam<Format> {};

// Each format mkshowpic reads gives back the image's size and colours.
TEST_P(KeptFormat, IsReadWithItsColours) {
    Bytes file = saved(blocks(64, 32), GetParam().suffix);
    ASSERT_FALSE(file.empty());
    std::string error;
    std::optional<mkshowpic::RgbaImage> image = decoded(file, error);
    ASSERT_TRUE(image) << error;
    ASSERT_EQ(image->width, 64);
    ASSERT_EQ(image->height, 32);
    // Inside each block, away from the edges a lossy coder smears.
    for (int y = 2; y < 32; y += 8)
        for (int x = 4; x < 64; x += 16)
            EXPECT_TRUE(
                near(pixelOf(*image, x + 4, y + 2), blockColour(x, y), GetParam().tolerance))
                << x << "," << y;
    for (std::size_t i = 3; i < image->rgba.size(); i += 4)
        ASSERT_EQ(image->rgba[i], 255);
}

// Cut to a tenth, 30 % or a third of its bytes, every format is refused: status 65, one
// line naming the image, no output.
TEST_P(KeptFormat, CutShortIsRefused) {
    Bytes whole = saved(photo(), GetParam().suffix);
    ASSERT_GT(whole.size(), 300u);
    for (auto [what, cut] :
         {std::pair{"a tenth", whole.size() / 10}, std::pair{"30 %", whole.size() * 3 / 10},
          std::pair{"a third", whole.size() / 3}}) {
        vpc::testing::TempDir dir;
        std::string input = dir.file("cut"), output = dir.file("OUT.EXE"), error;
        ASSERT_TRUE(
            vpc::replaceFile(input, Bytes(whole.begin(), whole.begin() + long(cut)), false, error));
        ::testing::internal::CaptureStderr();
        EXPECT_EQ(mkshowpic::runMkshowpic({"-o", output, input}), mkshowpic::badImageExit) << what;
        std::string err = ::testing::internal::GetCapturedStderr();
        EXPECT_EQ(err.rfind("mkshowpic: " + input + ": not an image mkshowpic can read", 0), 0u)
            << what << ": " << err;
        EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << what << ": " << err;
        EXPECT_FALSE(std::filesystem::exists(output)) << what;
    }
}

INSTANTIATE_TEST_SUITE_P(Formats, KeptFormat, ::testing::ValuesIn(keptFormats),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- PNG chunks, made by hand -----------------------------------------------------------------

void put32(Bytes& out, uint32_t v) {
    for (int i = 0; i < 4; ++i)
        out.push_back(uint8_t(v >> (24 - 8 * i)));
}

void chunk(Bytes& png, const char* type, const Bytes& data) {
    put32(png, uint32_t(data.size()));
    Bytes typed(type, type + 4);
    typed.insert(typed.end(), data.begin(), data.end());
    png.insert(png.end(), typed.begin(), typed.end());
    put32(png, uint32_t(crc32(0, typed.data(), uInt(typed.size()))));
}

// An 8-bit RGB PNG of the size given whose one IDAT holds `zlib`.
Bytes pngWith(uint32_t width, uint32_t height, const Bytes& zlib) {
    Bytes png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'}, header;
    put32(header, width);
    put32(header, height);
    header.insert(header.end(), {8, 2, 0, 0, 0});
    chunk(png, "IHDR", header);
    chunk(png, "IDAT", zlib);
    chunk(png, "IEND", {});
    return png;
}

// A zlib stream of `megabytes` MB of zero bytes in about a thousandth of that: one
// megabyte's deflate block, flushed so that it stands alone, repeated.
Bytes zerosCompressed(int megabytes) {
    constexpr std::size_t mb = 1 << 20;
    Bytes zeros(mb, 0), block(mb / 100);
    z_stream z{};
    EXPECT_EQ(deflateInit2(&z, 9, Z_DEFLATED, -15, 9, Z_DEFAULT_STRATEGY), Z_OK);
    z.next_in = zeros.data();
    z.avail_in = uInt(mb);
    z.next_out = block.data();
    z.avail_out = uInt(block.size());
    EXPECT_EQ(deflate(&z, Z_FULL_FLUSH), Z_OK);
    block.resize(block.size() - z.avail_out);
    deflateEnd(&z);
    Bytes out = {0x78, 0xDA};
    uLong adler = adler32(0, nullptr, 0), oneAdler = adler32(adler, zeros.data(), uInt(mb));
    for (int i = 0; i < megabytes; ++i) {
        out.insert(out.end(), block.begin(), block.end());
        adler = adler32_combine(adler, oneAdler, mb);
    }
    out.insert(out.end(), {0x03, 0x00}); // the last block: fixed codes, empty
    put32(out, uint32_t(adler));
    return out;
}

// The zlib stream of exactly the bytes given.
Bytes compressed(const Bytes& raw) {
    uLongf length = compressBound(uLong(raw.size()));
    Bytes out(length);
    EXPECT_EQ(compress(out.data(), &length, raw.data(), uLong(raw.size())), Z_OK);
    out.resize(length);
    return out;
}

long peakMegabytes() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024;
}

// A PNG is decoded as far as its header's size and no further: 16 x 16 pixels whose data
// inflates to a gigabyte, or that holds a line more or less than its header says, is
// refused, without holding more than a little memory on the way.
TEST(PngData, MoreOrLessThanTheHeaderSaysIsRefused) {
    Bytes line(1 + 16 * 3, 0x55);
    line[0] = 0; // no filter
    auto lines = [&](int count) {
        Bytes raw;
        for (int i = 0; i < count; ++i)
            raw.insert(raw.end(), line.begin(), line.end());
        return raw;
    };
    std::string error;
    ASSERT_TRUE(decoded(pngWith(16, 16, compressed(lines(16))), error)) << "the fixture: " << error;

    struct Case {
        const char* what;
        Bytes png;
    };
    const Case cases[] = {
        {"a line short", pngWith(16, 16, compressed(lines(15)))},
        {"a line over", pngWith(16, 16, compressed(lines(17)))},
        {"a gigabyte of data", pngWith(16, 16, zerosCompressed(1024))},
    };
    long before = peakMegabytes();
    for (const Case& c : cases) {
        EXPECT_FALSE(decoded(c.png, error)) << c.what;
        EXPECT_NE(error.find("not an image mkshowpic can read"), std::string::npos)
            << c.what << ": " << error;
    }
    EXPECT_LT(peakMegabytes() - before, 100);
}

// ---- formats left out ---------------------------------------------------------------------

Bytes text(const std::string& s) {
    return Bytes(s.begin(), s.end());
}

// The JPEG XL saver is among the operations the tool blocks, whichever test started the
// library first: it is let through for the fixture alone, the loader staying blocked.
Bytes jpegXl(const Image& image) {
    vips_operation_block_set("VipsForeignSaveJxl", FALSE);
    Bytes file = saved(image, ".jxl");
    vips_operation_block_set("VipsForeignSaveJxl", TRUE);
    return file;
}

// Formats that no loader of mkshowpic's is for are refused as not images, though the library
// or ImageMagick has a reader for each: PDF, PostScript, JPEG XL, ImageMagick's drawing
// scripts and its text formats, XPM, libvips' own text matrices, and XML that is not SVG.
TEST(LeftOut, OtherFormatsAreNotImages) {
    struct Case {
        const char* what;
        Bytes file;
    };
    const Case cases[] = {
        {"pdf", text("%PDF-1.4\n1 0 obj<</Type/Catalog/Pages 2 0 R>>endobj\n"
                     "2 0 obj<</Type/Pages/Kids[3 0 R]/Count 1>>endobj\n"
                     "3 0 obj<</Type/Page/Parent 2 0 R/MediaBox[0 0 8 8]>>endobj\n"
                     "trailer<</Root 1 0 R>>\n%%EOF\n")},
        {"postscript", text("%!PS-Adobe-3.0\n0 0 moveto 8 8 lineto stroke showpage\n")},
        {"jpeg xl", jpegXl(blocks(16, 16))},
        {"mvg", text("viewbox 0 0 8 8 fill red rectangle 0 0 7 7\n")},
        {"msl", text("<?xml version=\"1.0\"?><image><read filename=\"/etc/passwd\"/></image>\n")},
        {"text", text("text:/etc/passwd\n")},
        {"xpm",
         text("/* XPM */\nstatic char *x[] = {\"2 2 1 1\", \"a c #ff0000\", \"aa\", \"aa\"};\n")},
        {"vips matrix", text("2 2\n1 2\n3 4\n")},
        {"pfm", text("PF\n1 1\n-1.0\n" + std::string(12, '\0'))},
        {"xml, not svg", text("<?xml version=\"1.0\"?><html><svg/></html>\n")},
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_FALSE(decoded(c.file, error)) << c.what;
        EXPECT_NE(error.find("not an image mkshowpic can read"), std::string::npos)
            << c.what << ": " << error;
    }
}

// ---- orientation and colours ----------------------------------------------------------------

// A 32 x 16 JPEG, red on its left half and blue on its right, stored with an EXIF
// orientation: the picture comes out as a viewer shows the photograph.
TEST(Orientation, AJpegIsTurnedAsItsExifSays) {
    const Rgb red{230, 20, 20}, blue{20, 20, 230};
    std::vector<uint8_t> rgb;
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 32; ++x)
            for (uint8_t c : x < 16 ? red : blue)
                rgb.push_back(c);
    struct Case {
        int orientation;
        int width, height;
        Rgb topLeft, bottomRight;
    };
    const Case cases[] = {
        {1, 32, 16, red, blue}, // as stored
        {3, 32, 16, blue, red}, // turned half round
        {6, 16, 32, red, blue}, // a quarter clockwise: the stored left side on top
        {8, 16, 32, blue, red}, // a quarter anticlockwise: the stored left side at the bottom
    };
    for (const Case& c : cases) {
        Image image = imageOf(32, 16, 3, rgb, VIPS_INTERPRETATION_sRGB);
        vips_image_set_int(image.get(), VIPS_META_ORIENTATION, c.orientation);
        std::string error;
        std::optional<mkshowpic::RgbaImage> got = decoded(saved(image, ".jpg[Q=95]"), error);
        ASSERT_TRUE(got) << c.orientation << ": " << error;
        ASSERT_EQ(got->width, c.width) << c.orientation;
        ASSERT_EQ(got->height, c.height) << c.orientation;
        EXPECT_TRUE(near(pixelOf(*got, 2, 2), c.topLeft, 16)) << c.orientation;
        EXPECT_TRUE(near(pixelOf(*got, c.width - 3, c.height - 3), c.bottomRight, 16))
            << c.orientation;
    }
}

// Grey, 16-bit and grey 16-bit PNGs come out as the 8-bit RGB they show.
TEST(Colours, GreyAndSixteenBitImagesComeOutAsTheirRgb) {
    std::vector<uint8_t> grey8;
    std::vector<uint16_t> grey16, rgb16;
    for (int i = 0; i < 16 * 4; ++i) {
        uint8_t v = uint8_t(i * 4);
        grey8.push_back(v);
        grey16.push_back(uint16_t(v * 257));
        rgb16.insert(rgb16.end(), {uint16_t(v * 257), uint16_t((255 - v) * 257), 0x8080});
    }
    struct Case {
        const char* what;
        Image image;
        uint8_t bitDepth; // the PNG's, from its header: the fixture is what it says
        bool grey;
    };
    Case cases[] = {
        {"grey", imageOf(16, 4, 1, grey8, VIPS_INTERPRETATION_B_W), 8, true},
        {"grey 16-bit", imageOf(16, 4, 1, grey16, VIPS_INTERPRETATION_GREY16), 16, true},
        {"rgb 16-bit", imageOf(16, 4, 3, rgb16, VIPS_INTERPRETATION_RGB16), 16, false},
    };
    for (Case& c : cases) {
        Bytes png = saved(c.image, ".png");
        ASSERT_GT(png.size(), 26u);
        ASSERT_EQ(png[24], c.bitDepth) << c.what;
        ASSERT_EQ(png[25], c.grey ? 0 : 2) << c.what; // colour type: grey or RGB
        std::string error;
        std::optional<mkshowpic::RgbaImage> got = decoded(png, error);
        ASSERT_TRUE(got) << c.what << ": " << error;
        for (int i = 0; i < 16 * 4; ++i) {
            uint8_t v = uint8_t(i * 4);
            Rgb expected = c.grey ? Rgb{v, v, v} : Rgb{v, uint8_t(255 - v), 0x80};
            ASSERT_EQ(pixelOf(*got, i % 16, i / 16), expected) << c.what << " " << i;
        }
    }
}

// An image in the Display P3 colour space with its profile embedded comes out in sRGB: a
// pure P3 red is taken for the sRGB red it shows, not for P3's own numbers.
TEST(Colours, AnEmbeddedProfileIsConvertedToSrgb) {
    Image srgb = blocks(32, 16);
    VipsImage* p3 = nullptr;
    if (vips_icc_transform(srgb.get(), &p3, "p3", "input_profile", "srgb", nullptr) != 0) {
        vips_error_clear();
        GTEST_SKIP() << "this libvips has no P3 profile";
    }
    Image inP3(p3);
    Bytes png = saved(inP3, ".png");
    std::string error;
    std::optional<mkshowpic::RgbaImage> withProfile = decoded(png, error);
    ASSERT_TRUE(withProfile) << error;
    Bytes stripped = saved(inP3, ".png[strip]");
    std::optional<mkshowpic::RgbaImage> without = decoded(stripped, error);
    ASSERT_TRUE(without) << error;
    Rgb red = blockColour(0, 0);
    EXPECT_TRUE(near(pixelOf(*withProfile, 4, 2), red, 3));
    EXPECT_FALSE(near(pixelOf(*without, 4, 2), red, 3)) << "the fixture's P3 numbers differ";
}

// Transparent pixels take the background's colour, half-transparent ones half of it;
// without --background it is black.
TEST(Background, TransparentPixelsShowIt) {
    std::vector<uint8_t> rgba;
    for (int x = 0; x < 3; ++x) // opaque green, half-transparent white, transparent red
        rgba.insert(rgba.end(), x == 0   ? std::initializer_list<uint8_t>{0, 200, 0, 255}
                                : x == 1 ? std::initializer_list<uint8_t>{255, 255, 255, 128}
                                         : std::initializer_list<uint8_t>{255, 0, 0, 0});
    vpc::testing::TempDir dir;
    std::string input = dir.file("in.png"), error;
    ASSERT_TRUE(vpc::replaceFile(
        input, saved(imageOf(3, 1, 4, rgba, VIPS_INTERPRETATION_sRGB), ".png"), false, error));
    struct Case {
        std::vector<std::string> options;
        Rgb half, transparent;
    };
    const Case cases[] = {
        {{"--bits=8"}, {128, 128, 128}, {0, 0, 0}},
        {{"--bits=8", "--background=#FF8000"}, {255, 192, 128}, {255, 128, 0}},
        {{"--bits=8", "--background", "#0000ff"}, {128, 128, 255}, {0, 0, 255}},
    };
    for (const Case& c : cases) {
        std::string output = dir.file("OUT.EXE");
        std::vector<std::string> args = c.options;
        args.insert(args.end(), {"-o", output, input});
        ASSERT_EQ(mkshowpic::runMkshowpic(args), 0);
        std::optional<Bytes> bytes = vpc::readWholeFile(output, error);
        ASSERT_TRUE(bytes) << error;
        std::optional<picture::PictureFile> file = picture::readPictureFile(*bytes, error);
        ASSERT_TRUE(file) << error;
        std::optional<picture::Pixels> pixels =
            picture::decodePixelLines(file->header, file->pixelLines, error);
        ASSERT_TRUE(pixels) << error;
        auto colour = [&](int x) {
            unsigned c = pixels->colours[std::size_t(x)] * 3u;
            return Rgb{file->palette[c], file->palette[c + 1], file->palette[c + 2]};
        };
        EXPECT_EQ(colour(0), (Rgb{0, 200, 0}));
        EXPECT_TRUE(near(colour(1), c.half, 1)) << int(colour(1)[0]) << "," << int(colour(1)[1]);
        EXPECT_EQ(colour(2), c.transparent);
    }
}

} // namespace
} // namespace showpic::testing
