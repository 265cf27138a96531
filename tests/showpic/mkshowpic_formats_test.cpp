// mkshowpic's formats of old PCs and paint programs (BMP, PCX, TGA, IFF ILBM and PBM),
// netpbm's and SVG: each kind of file, written here byte by byte, decoded to the pixels it
// holds, and refused as not an image when cut short. SVG is drawn at the size it is fitted
// to.
#include "old_format_files.h"
#include "platform/files/whole_file.h"
#include "tools/mkshowpic/mkshowpic.h"

#include "tests/platform/temp_dir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>

namespace showpic::testing {
namespace {

using namespace old_formats;

// The EHB palette: 32 colours, then each at half their brightness.
TestImage extraHalfBrightImage(int width, int height) {
    // Entries 32 to 63 are overwritten from the 32 before them: a component of 201 in entry 8
    // becomes 100 in entry 40, as the division rounds down.
    TestImage image = indexedImage(width, height, 64);
    for (std::size_t i = 32; i < 64; ++i)
        for (std::size_t c = 0; c < 3; ++c)
            image.palette[i][c] = uint8_t(image.palette[i - 32][c] / 2);
    // `colours` holds each pixel's colour separately from the palette, so it must be looked up
    // again after the palette changes. Otherwise the expected pixels would still have the old
    // upper colours.
    for (std::size_t i = 0; i < image.indices.size(); ++i)
        image.colours[i] = image.palette[image.indices[i]];
    return image;
}

// One row of the table. `image` makes the expected pixels and `file` encodes them. Both are
// functions, so nothing is built until a test runs, and each test builds its own.
struct FormatCase {
    const char* name;
    std::function<TestImage()> image;
    std::function<Bytes(const TestImage&)> file;
    int tolerance = 0; // a level or two where a reader widens 5-bit components its own way
};

// googletest prints a parameter with this operator, so a failure shows the case's name instead of
// the raw bytes of the struct.
std::ostream& operator<<(std::ostream& out, const FormatCase& c) {
    return out << c.name;
}

// At 1 bit a pixel, a row of 13 fills one byte and 5 bits of the next; at 4 bits it ends half way
// through its seventh byte; at 24 bits it is 39 bytes, which a BMP pads to 40. With 65 pixels in
// all, a 200- or 256-colour case uses only part of its palette.
constexpr int w = 13, h = 5; // an odd width: bits and bytes left over at each line's end

// Every row runs through both tests below, so a new format needs only a new row. The name becomes
// part of the test's name: keep it unique, with letters, digits and underscores only.
const FormatCase formatCases[] = {
    {"bmp_1bit", [] { return indexedImage(w, h, 2); },
     [](const TestImage& i) { return bmpFile(i, {1}); }},
    {"bmp_4bit", [] { return indexedImage(w, h, 16); },
     [](const TestImage& i) { return bmpFile(i, {4}); }},
    {"bmp_8bit", [] { return indexedImage(w, h, 200); },
     [](const TestImage& i) { return bmpFile(i, {8}); }},
    {"bmp_rle4", [] { return indexedImage(w, h, 16); },
     [](const TestImage& i) {
         return bmpFile(i, {4, BmpCoding::rle4});
     }},
    {"bmp_rle8", [] { return indexedImage(w, h, 200); },
     [](const TestImage& i) {
         return bmpFile(i, {8, BmpCoding::rle8});
     }},
    {"bmp_16bit_555", [] { return trueColourImage(w, h, 5); },
     [](const TestImage& i) { return bmpFile(i, {16}); }, 1},
    {"bmp_16bit_565", [] { return trueColourImage(w, h, 5); },
     [](const TestImage& i) {
         // 565 gives green 6 bits but red and blue 5, so components are widened by different
         // steps. This row therefore allows a difference of 3, where the 555 row allows 1.
         return bmpFile(i, {16, BmpCoding::bitfields});
     },
     3},
    {"bmp_24bit", [] { return trueColourImage(w, h); },
     [](const TestImage& i) { return bmpFile(i, {24}); }},
    {"bmp_24bit_top_down", [] { return trueColourImage(w, h); },
     [](const TestImage& i) {
         return bmpFile(i, {24, BmpCoding::rgb, true});
     }},
    {"bmp_32bit", [] { return trueColourImage(w, h); },
     [](const TestImage& i) { return bmpFile(i, {32}); }},
    {"bmp_os2_8bit", [] { return indexedImage(w, h, 256); },
     [](const TestImage& i) {
         // The settings are positional: the `false` keeps the place of the top-down flag so that
         // the last `true` selects the OS/2 form.
         return bmpFile(i, {8, BmpCoding::rgb, false, true});
     }},
    {"bmp_os2_24bit", [] { return trueColourImage(w, h); },
     [](const TestImage& i) {
         return bmpFile(i, {24, BmpCoding::rgb, false, true});
     }},
    {"pcx_1bit", [] { return indexedImage(w, h, 2); },
     [](const TestImage& i) { return pcxFile(i, 1, 1); }},
    {"pcx_2bit", [] { return indexedImage(w, h, 4); },
     [](const TestImage& i) { return pcxFile(i, 2, 1); }},
    {"pcx_4bit_planar", [] { return indexedImage(w, h, 16); },
     [](const TestImage& i) { return pcxFile(i, 1, 4); }},
    {"pcx_8bit", [] { return indexedImage(w, h, 256); },
     [](const TestImage& i) { return pcxFile(i, 8, 1); }},
    {"pcx_24bit_planar", [] { return trueColourImage(w, h); },
     [](const TestImage& i) { return pcxFile(i, 8, 3); }},
    {"tga_mapped", [] { return indexedImage(w, h, 256); },
     [](const TestImage& i) {
         return tgaFile(i, {TgaKind::mapped, 8});
     }},
    {"tga_mapped_rle", [] { return indexedImage(w, h, 256); },
     [](const TestImage& i) {
         return tgaFile(i, {TgaKind::mapped, 8, true});
     }},
    {"tga_16bit", [] { return trueColourImage(w, h, 5); },
     [](const TestImage& i) {
         return tgaFile(i, {TgaKind::trueColour, 16});
     },
     1},
    {"tga_24bit", [] { return trueColourImage(w, h); },
     [](const TestImage& i) {
         return tgaFile(i, {TgaKind::trueColour, 24});
     }},
    {"tga_24bit_rle_top_down", [] { return trueColourImage(w, h); },
     [](const TestImage& i) {
         return tgaFile(i, {TgaKind::trueColour, 24, true, true});
     }},
    {"tga_32bit_rle", [] { return trueColourImage(w, h); },
     [](const TestImage& i) {
         return tgaFile(i, {TgaKind::trueColour, 32, true});
     }},
    {"tga_grey", [] { return indexedImage(w, h, 2); },
     [](const TestImage& i) {
         // A grey file stores one value for a pixel, so it can give back only colours whose three
         // components are equal. The grey cases all use the two-colour image for this.
         return tgaFile(i, {TgaKind::grey, 8});
     }},
    {"ilbm_4_planes", [] { return indexedImage(w, h, 16); },
     [](const TestImage& i) { return ilbmFile(i, {4}); }},
    {"ilbm_5_planes_byterun1", [] { return indexedImage(w, h, 32); },
     [](const TestImage& i) {
         return ilbmFile(i, {5, true});
     }},
    {"ilbm_8_planes_byterun1", [] { return indexedImage(w, h, 256); },
     [](const TestImage& i) {
         return ilbmFile(i, {8, true});
     }},
    {"ilbm_extra_half_bright", [] { return extraHalfBrightImage(w, h); },
     [](const TestImage& i) {
         // Six planes give indices 0 to 63, though only 32 colours are independent: index 40
         // stands for colour 8 at half brightness.
         return ilbmFile(i, {6, true, false, true});
     }},
    {"ilbm_24_planes", [] { return trueColourImage(w, h); },
     [](const TestImage& i) {
         return ilbmFile(i, {24, true});
     }},
    {"lbm_pbm_byterun1", [] { return indexedImage(16, h, 256); },
     [](const TestImage& i) {
         // This row alone is 16 wide, not `w`: at a byte a pixel its rows have an even length and
         // need no pad byte.
         return ilbmFile(i, {8, true, true});
     }},
    {"netpbm_p1_plain_bits", [] { return indexedImage(w, h, 2); },
     [](const TestImage& i) { return netpbmFile(i, '1'); }},
    {"netpbm_p2_plain_grey", [] { return indexedImage(w, h, 2); },
     [](const TestImage& i) { return netpbmFile(i, '2'); }},
    {"netpbm_p3_plain_colour", [] { return trueColourImage(w, h); },
     [](const TestImage& i) { return netpbmFile(i, '3'); }},
    {"netpbm_p4_bits", [] { return indexedImage(w, h, 2); },
     [](const TestImage& i) { return netpbmFile(i, '4'); }},
    {"netpbm_p5_grey_16bit", [] { return indexedImage(w, h, 2); },
     [](const TestImage& i) { return netpbmFile(i, '5', 65535); }},
    {"netpbm_p6_colour", [] { return trueColourImage(w, h); },
     [](const TestImage& i) { return netpbmFile(i, '6'); }},
    {"netpbm_p6_colour_16bit", [] { return trueColourImage(w, h); },
     [](const TestImage& i) { return netpbmFile(i, '6', 65535); }},
    {"pam_rgb", [] { return trueColourImage(w, h); },
     [](const TestImage& i) { return netpbmFile(i, '7', 255, "RGB"); }},
    {"pam_rgb_alpha", [] { return trueColourImage(w, h); },
     [](const TestImage& i) { return netpbmFile(i, '7', 255, "RGB_ALPHA"); }},
    {"pam_grey", [] { return indexedImage(w, h, 2); },
     [](const TestImage& i) { return netpbmFile(i, '7', 255, "GRAYSCALE"); }},
    {"svg", [] { return trueColourImage(w, h); }, svgFile},
};

// Empty because the tests share no state: the class only ties them to the FormatCase parameter.
class OldFormat : public ::testing::TestWithParam<FormatCase> {};

// The whole file gives back every pixel it holds, opaque.
TEST_P(OldFormat, IsReadWithItsPixels) {
    // The file is encoded from this same object, so the pixels compared below are the ones
    // written.
    const TestImage expected = GetParam().image();
    const Bytes file = GetParam().file(expected);
    std::string error;
    std::optional<mkshowpic::RgbaImage> image = mkshowpic::decodeImage(file, {}, error);
    // This and the two size checks must stop the test on failure: the loop dereferences `image`
    // and indexes its pixels using the expected size, which could run outside a smaller image.
    ASSERT_TRUE(image) << error;
    ASSERT_EQ(image->width, expected.width);
    ASSERT_EQ(image->height, expected.height);
    int wrong = 0;
    for (int y = 0; y < expected.height; ++y)
        for (int x = 0; x < expected.width; ++x) {
            // Four bytes a pixel, rows from the top: pixel (3, 2) of a 13-wide image starts at (2
            // * 13 + 3) * 4 = 116.
            const uint8_t* p = &image->rgba[std::size_t(y * image->width + x) * 4];
            Colour want = expected.at(x, y);
            // Alpha must be exactly 255; the tolerance applies only to the colour components.
            bool near = p[3] == 255;
            for (std::size_t c = 0; c < 3; ++c)
                near = near && std::abs(int(p[c]) - int(want[c])) <= GetParam().tolerance;
            // `wrong` goes up only for a pixel that doesn't match. The first three are described
            // and the rest just counted, so a broken format doesn't flood the log.
            if (!near && ++wrong <= 3)
                ADD_FAILURE() << x << "," << y << ": " << int(p[0]) << " " << int(p[1]) << " "
                              << int(p[2]) << " " << int(p[3]) << ", not " << int(want[0]) << " "
                              << int(want[1]) << " " << int(want[2]);
        }
    EXPECT_EQ(wrong, 0);
}

// Cut to half or three quarters of its bytes, the file is refused: status 65, one line
// naming the image, no output.
TEST_P(OldFormat, CutShortIsRefused) {
    const Bytes whole = GetParam().file(GetParam().image());
    // A file of 1000 bytes is cut to 500 and to 750.
    for (std::size_t cut : {whole.size() / 2, whole.size() * 3 / 4}) {
        // A new directory for each cut, so an output left by the first can't affect the check on
        // the second.
        vpc::testing::TempDir dir;
        // The input's name has no extension, so it tells nothing of the format.
        std::string input = dir.file("cut"), output = dir.file("OUT.EXE"), error;
        ASSERT_TRUE(
            vpc::replaceFile(input, Bytes(whole.begin(), whole.begin() + long(cut)), false, error));
        ::testing::internal::CaptureStderr();
        // Unlike the pixel test, this goes through the whole command, as exit status, message and
        // output file are what is checked.
        EXPECT_EQ(mkshowpic::runMkshowpic({"--bits=8", "-o", output, input}),
                  mkshowpic::badImageExit)
            << cut << " of " << whole.size() << " bytes";
        // The capture has to be ended before the next round, since googletest allows only one
        // capture of stderr at a time.
        std::string err = ::testing::internal::GetCapturedStderr();
        // Searching backwards from position 0 can match only at the start, so 0 means that the
        // message begins with this text.
        EXPECT_EQ(err.rfind("mkshowpic: " + input + ": not an image mkshowpic can read", 0), 0u)
            << cut << " of " << whole.size() << " bytes: " << err;
        EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
        EXPECT_FALSE(std::filesystem::exists(output));
    }
}

// The generator ends each test's name with the case's name instead of a number, as in
// Formats/OldFormat.IsReadWithItsPixels/bmp_1bit, so one format can be picked with a filter.
INSTANTIATE_TEST_SUITE_P(Formats, OldFormat, ::testing::ValuesIn(formatCases),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace showpic::testing

namespace showpic::testing {
namespace {

// An SVG fitted to a screen is drawn at the screen's size, not drawn small and enlarged: a
// 32 x 24 drawing, red on its left half and blue on its right, comes out 640 x 480 for the
// vesa screen with the two halves meeting between two pixels.
TEST(SvgFitted, IsDrawnAtTheScreensSize) {
    // Both sides grow by 20, 32 to 640 and 24 to 480, so the edge at x = 16 lands exactly on 320,
    // between pixels 319 and 320.
    const std::string svg = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"32\" height=\"24\">"
                            "<rect width=\"16\" height=\"24\" fill=\"#ff0000\"/>"
                            "<rect x=\"16\" width=\"16\" height=\"24\" fill=\"#0000ff\"/></svg>";
    mkshowpic::MakeOptions options;
    options.target = mkshowpic::Target::vesa;
    std::string error;
    std::optional<mkshowpic::RgbaImage> image =
        mkshowpic::decodeImage(Bytes(svg.begin(), svg.end()), options, error);
    ASSERT_TRUE(image) << error;
    ASSERT_EQ(image->width, 640);
    ASSERT_EQ(image->height, 480);
    // Captures `image` by reference and leaves out alpha, so only the colours are compared.
    auto at = [&](int x, int y) {
        const uint8_t* p = &image->rgba[std::size_t(y * image->width + x) * 4];
        return Colour{p[0], p[1], p[2]};
    };
    // The top, middle and bottom rows. Smooth enlargement of a small drawing would mix red and
    // blue next to the edge, so exact colours at 319 and 320 show that it was drawn at full size.
    for (int y : {0, 240, 479}) {
        EXPECT_EQ(at(319, y), (Colour{255, 0, 0})) << y;
        EXPECT_EQ(at(320, y), (Colour{0, 0, 255})) << y;
    }
    // 1:1, the same drawing is its own size.
    image = mkshowpic::decodeImage(Bytes(svg.begin(), svg.end()), {}, error);
    // Default options name no target to fit, so the size comes from the SVG's own width and
    // height.
    ASSERT_TRUE(image) << error;
    EXPECT_EQ(image->width, 32);
    EXPECT_EQ(image->height, 24);
}

} // namespace
} // namespace showpic::testing
