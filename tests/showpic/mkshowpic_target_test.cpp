// mkshowpic for a target's screen: the size, mode and bits each target gives, the image
// fitted (contain, cover, none) with black borders, the colours the screen can really show
// (what the viewer loads is what was chosen), one-bit tones, and a floor under the quality
// of what each screen shows.
#include "platform/files/whole_file.h"
#include "platform/frontend/png_file.h"
#include "tools/mkshowpic/fit.h"
#include "tools/mkshowpic/import.h"
#include "tools/mkshowpic/mkshowpic.h"
#include "tools/mkshowpic/palette.h"
#include "tools/picture_quality/quality.h"
#include "viewer_fixture.h"

#include "tests/platform/temp_dir.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>

// A target by its name where GoogleTest shows a parameter.
namespace mkshowpic {
void PrintTo(Target target, std::ostream* out) {
    *out << modeOf(target).name;
}
} // namespace mkshowpic

namespace showpic::testing {
namespace {

using mkshowpic::Fit;
using mkshowpic::Target;

// A small photograph's worth of what pictures hold: a sky gradient, skin tones, saturated
// patches, a dark corner and a grey ramp.
mkshowpic::RgbaImage syntheticPhoto(int width, int height) {
    mkshowpic::RgbaImage image{width, height, {}};
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            float u = float(x) / float(width - 1), v = float(y) / float(height - 1);
            uint8_t r, g, b;
            if (v < 0.4f) { // sky
                r = uint8_t(90 + 80 * v), g = uint8_t(140 + 90 * v), b = uint8_t(230 - 20 * u);
            } else if (v < 0.7f && u < 0.5f) { // skin, light to dark
                r = uint8_t(235 - 110 * u), g = uint8_t(190 - 100 * u), b = uint8_t(160 - 90 * u);
            } else if (v < 0.7f) { // saturated patches
                int patch = int(u * 8) % 4;
                r = patch == 0 ? 200 : patch == 3 ? 230 : 30;
                g = patch == 1 ? 170 : patch == 3 ? 200 : 40;
                b = patch == 2 ? 180 : 40;
            } else { // a grey ramp with a dark corner
                uint8_t level = uint8_t(u * 255 * (v < 0.85f ? 1 : 0.25f));
                r = g = b = level;
            }
            image.rgba.insert(image.rgba.end(), {r, g, b, 255});
        }
    }
    return image;
}

vpc::RgbImage rgbOf(const mkshowpic::RgbaImage& image) {
    return quality::rgbFromRgba(image.width, image.height, image.rgba);
}

struct Made {
    picture::PictureFile file;
    picture::Pixels pixels;
    std::vector<uint8_t> bytes;
};

std::optional<Made> make(const mkshowpic::RgbaImage& image, const mkshowpic::MakeOptions& options) {
    std::string error;
    std::optional<picture::PictureFile> file = mkshowpic::makePicture(image, options, error);
    EXPECT_TRUE(file) << error;
    if (!file) return std::nullopt;
    std::optional<std::vector<uint8_t>> bytes = picture::writePictureFile(*file, error);
    std::optional<picture::Pixels> pixels =
        picture::decodePixelLines(file->header, file->pixelLines, error);
    EXPECT_TRUE(bytes && pixels) << error;
    if (!bytes || !pixels) return std::nullopt;
    return Made{*file, *pixels, *bytes};
}

// What the target's machine shows of the picture: the viewer run to its end, the graphics
// kept, the display rendered.
vpc::RgbImage shownOn(const Made& made, Target target) {
    ViewerMachine pc(made.bytes, " /DIS /W00", {},
                     onMachine(std::string(mkshowpic::modeOf(target).machine)));
    EXPECT_EQ(pc.runViewer().code, 0);
    vpc::RgbImage screen;
    pc.machine().display().render(screen);
    return screen;
}

mkshowpic::MakeOptions forTarget(Target target) {
    mkshowpic::MakeOptions options;
    options.target = target;
    options.bitsPerPixel = mkshowpic::modeOf(target).bitsPerPixel;
    return options;
}

const Target allTargets[] = {Target::vesa, Target::vga, Target::vga16,
                             Target::ega,  Target::cga, Target::hercules};

std::string targetName(const ::testing::TestParamInfo<Target>& info) {
    return std::string(mkshowpic::modeOf(info.param).name);
}

class OnTarget : public ::testing::TestWithParam<Target> {};

// The picture fills the target's screen at its bits, and the viewer shows it in the
// target's mode.
TEST_P(OnTarget, FillsTheScreenInItsMode) {
    const mkshowpic::TargetMode& mode = mkshowpic::modeOf(GetParam());
    std::optional<Made> made = make(syntheticPhoto(64, 48), forTarget(GetParam()));
    ASSERT_TRUE(made);
    EXPECT_EQ(made->file.header.width, mode.screenWidth);
    EXPECT_EQ(made->file.header.height, mode.screenHeight);
    EXPECT_EQ(made->file.header.bitsPerPixel, mode.bitsPerPixel);
    ViewerMachine pc(made->bytes, " /DIS /W00", {}, onMachine(std::string(mode.machine)));
    ASSERT_EQ(pc.runViewer().code, 0);
    const std::pair<Target, uint8_t> biosModes[] = {
        {Target::vga, 0x13}, {Target::vga16, 0x12}, {Target::ega, 0x10}, {Target::cga, 0x06}};
    for (auto [target, biosMode] : biosModes) {
        if (target == GetParam()) {
            EXPECT_EQ(pc.videoMode(), biosMode);
        }
    }
    vpc::RgbImage screen;
    pc.machine().display().render(screen);
    EXPECT_EQ(screen.width, mode.screenWidth);
    EXPECT_GE(screen.height, mode.screenHeight);
}

// Every pixel the screen shows is the colour of its palette entry exactly: components of
// six bits for a DAC, the EGA's own 64 colours (no more than 16) through the viewer's
// thresholds, black and white for one bit.
TEST_P(OnTarget, ShowsExactlyTheColoursChosen) {
    std::optional<Made> made = make(syntheticPhoto(80, 60), forTarget(GetParam()));
    ASSERT_TRUE(made);
    vpc::RgbImage screen = shownOn(*made, GetParam());
    const mkshowpic::TargetMode& mode = mkshowpic::modeOf(GetParam());
    std::set<std::array<uint8_t, 3>> colours;
    for (int y = 0; y < mode.screenHeight; ++y) {
        for (int x = 0; x < mode.screenWidth; ++x) {
            std::size_t at = std::size_t(y) * std::size_t(mode.screenWidth) + std::size_t(x);
            uint8_t index = made->pixels.colours[at];
            std::array<uint8_t, 3> expected{255, 255, 255};
            if (mode.colours != mkshowpic::ColourSet::oneBit)
                expected = {made->file.palette[index * 3u], made->file.palette[index * 3u + 1],
                            made->file.palette[index * 3u + 2]};
            else if (index == 0)
                expected = {0, 0, 0};
            const uint8_t* shown = &screen.rgb[at * 3];
            ASSERT_EQ((std::array<uint8_t, 3>{shown[0], shown[1], shown[2]}), expected)
                << x << "," << y << " index " << int(index);
            colours.insert(expected);
        }
    }
    for (const auto& c : colours)
        for (uint8_t component : c) {
            if (mode.colours == mkshowpic::ColourSet::ega64)
                EXPECT_EQ(component % 0x55, 0) << int(component);
            else
                EXPECT_EQ(component, mkshowpic::dacLevel(component));
        }
    EXPECT_LE(colours.size(), std::size_t(1) << mode.bitsPerPixel);
}

// Quality floors on what each screen shows of a small synthetic photograph, against it
// fitted the same way: PSNR of both blurred, the blurred light coded as sRGB and as it is,
// SSIM, and the mean brightness within 1 %. The floors lie a little under what the default
// dither gives; on the EGA and in one bit they are above what plain dithering (no mid-tone
// damping, a fixed threshold) gives. SSIM, of the unblurred pixels, marks a smooth dither's
// grain down: vga16's Floyd-Steinberg and one bit's threshold that follows the light score
// under the banded Atkinson and the Bayer-moved threshold there, and over them by the other
// measures (bench/compare-converters).
TEST_P(OnTarget, ScreenComesCloseToTheImage) {
    struct Floor {
        Target target;
        double psnr, linearPsnr, ssim;
    };
    const Floor floors[] = {
        {Target::vesa, 47.5, 50.5, 0.935}, {Target::vga, 43.5, 48.5, 0.96},
        {Target::vga16, 39.5, 37, 0.59},   {Target::ega, 30, 31, 0.18},
        {Target::cga, 14.8, 13.9, 0.029},  {Target::hercules, 14.8, 13.9, 0.024}};
    mkshowpic::RgbaImage image = syntheticPhoto(200, 150);
    mkshowpic::MakeOptions options = forTarget(GetParam());
    std::string error;
    std::optional<mkshowpic::RgbaImage> reference = mkshowpic::fittedScreen(image, options, error);
    ASSERT_TRUE(reference) << error;
    std::optional<Made> made = make(image, options);
    ASSERT_TRUE(made);
    quality::Scores s = quality::compare(rgbOf(*reference), shownOn(*made, GetParam()));
    for (const Floor& f : floors) {
        if (f.target != GetParam()) continue;
        EXPECT_GE(s.blurredPsnr, f.psnr);
        EXPECT_GE(s.linearPsnr, f.linearPsnr);
        EXPECT_GE(s.ssim, f.ssim);
    }
    EXPECT_LT(std::abs(s.brightness), 0.01) << s.brightness;
}

INSTANTIATE_TEST_SUITE_P(Targets, OnTarget, ::testing::ValuesIn(allTargets), targetName);

struct FitCase {
    int imageWidth, imageHeight;
    Target target;
    Fit fit;
    bool square;
    mkshowpic::Placement expected; // scaled size, crop, place and size on the screen
};

std::ostream& operator<<(std::ostream& out, const FitCase& c) {
    return out << c.imageWidth << "x" << c.imageHeight << " on " << mkshowpic::modeOf(c.target).name
               << (c.fit == Fit::cover ? " covered" : "") << (c.fit == Fit::none ? " 1:1" : "")
               << (c.square ? " square" : "");
}

class Fitting : public ::testing::TestWithParam<FitCase> {};

TEST_P(Fitting, PlacesTheImageOnTheScreen) {
    const FitCase& c = GetParam();
    mkshowpic::Placement p = mkshowpic::placeOnScreen(c.imageWidth, c.imageHeight,
                                                      mkshowpic::modeOf(c.target), c.fit, c.square);
    const mkshowpic::Placement& e = c.expected;
    EXPECT_EQ(
        (std::array{p.scaledWidth, p.scaledHeight, p.cropX, p.cropY, p.x, p.y, p.width, p.height}),
        (std::array{e.scaledWidth, e.scaledHeight, e.cropX, e.cropY, e.x, e.y, e.width, e.height}));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Fitting,
    ::testing::Values(
        // 4:3 fills every screen whatever its pixels.
        FitCase{640, 480, Target::ega, Fit::contain, false, {640, 350, 0, 0, 0, 0, 640, 350}},
        FitCase{640, 480, Target::cga, Fit::contain, false, {640, 200, 0, 0, 0, 0, 640, 200}},
        FitCase{1024, 768, Target::hercules, Fit::contain, false, {720, 348, 0, 0, 0, 0, 720, 348}},
        // Square: borders left and right; on mode 13h its 5:6 pixels make it 240 wide.
        FitCase{512, 512, Target::vesa, Fit::contain, false, {480, 480, 0, 0, 80, 0, 480, 480}},
        FitCase{512, 512, Target::vga, Fit::contain, false, {240, 200, 0, 0, 40, 0, 240, 200}},
        FitCase{1000, 872, Target::vga, Fit::contain, false, {275, 200, 0, 0, 22, 0, 275, 200}},
        // Wide: borders above and below.
        FitCase{1600, 900, Target::vesa, Fit::contain, false, {640, 360, 0, 0, 0, 60, 640, 360}},
        FitCase{1600, 900, Target::ega, Fit::contain, false, {640, 263, 0, 0, 0, 43, 640, 263}},
        // Cover: the screen filled, the middle kept.
        FitCase{512, 512, Target::vesa, Fit::cover, false, {640, 640, 0, 80, 0, 0, 640, 480}},
        FitCase{1600, 900, Target::cga, Fit::cover, false, {853, 200, 106, 0, 0, 0, 640, 200}},
        // Made for the target's pixels: no 4:3 correction.
        FitCase{320, 200, Target::vga, Fit::contain, true, {320, 200, 0, 0, 0, 0, 320, 200}},
        FitCase{640, 400, Target::cga, Fit::contain, true, {320, 200, 0, 0, 160, 0, 320, 200}},
        // A sliver stays at least a pixel; none keeps the pixels as they are.
        FitCase{4000, 1, Target::vesa, Fit::contain, false, {640, 1, 0, 0, 0, 239, 640, 1}},
        FitCase{700, 500, Target::ega, Fit::none, false, {700, 500, 0, 0, 0, 0, 700, 500}}),
    [](const auto& info) { return std::to_string(info.index); });

// Cover on an image 32767 times as high as wide shows its middle, cut out before it is
// scaled (scaled whole it would be 21 million lines high).
TEST(Fitting, CoversFromTheMiddleOfAVeryLongImage) {
    mkshowpic::RgbaImage stripe{1, 32767, std::vector<uint8_t>(32767 * 4, 255)};
    for (int y = 0; y < 32767; ++y)
        if (y < 16380 || y > 16386) std::fill_n(&stripe.rgba[std::size_t(y) * 4], 3, 0);
    mkshowpic::MakeOptions options = forTarget(Target::vesa);
    options.fit = Fit::cover;
    std::optional<Made> made = make(stripe, options);
    ASSERT_TRUE(made);
    for (uint8_t index : made->pixels.colours)
        ASSERT_EQ((std::array{made->file.palette[index * 3u], made->file.palette[index * 3u + 1],
                              made->file.palette[index * 3u + 2]}),
                  (std::array<uint8_t, 3>{255, 255, 255}));
}

// Contain on a screen of another shape: the borders are palette entry 0, black, and the
// image lies between them.
TEST(Borders, ArePaletteEntryZeroBlack) {
    mkshowpic::RgbaImage white{60, 60, std::vector<uint8_t>(60 * 60 * 4, 255)};
    for (Target target : {Target::vesa, Target::ega, Target::cga}) {
        std::optional<Made> made = make(white, forTarget(target));
        ASSERT_TRUE(made);
        const mkshowpic::TargetMode& mode = mkshowpic::modeOf(target);
        mkshowpic::Placement place = mkshowpic::placeOnScreen(60, 60, mode, Fit::contain, false);
        EXPECT_EQ((std::array{made->file.palette[0], made->file.palette[1], made->file.palette[2]}),
                  (std::array<uint8_t, 3>{0, 0, 0}));
        for (int y = 0; y < mode.screenHeight; ++y)
            for (int x : {0, place.x - 1, place.x, place.x + place.width - 1, place.x + place.width,
                          mode.screenWidth - 1}) {
                bool inside = x >= place.x && x < place.x + place.width;
                uint8_t index =
                    made->pixels
                        .colours[std::size_t(y) * std::size_t(mode.screenWidth) + std::size_t(x)];
                ASSERT_EQ(index != 0, inside) << mode.name << " " << x << "," << y;
            }
    }
}

// One bit: a grey ramp keeps its mean brightness within 1 % and each quarter's, dark to
// light, within 1 % of full light, whichever error-diffusing or ordered dither.
TEST(OneBit, KeepsTheTonesOfAGreyRamp) {
    const mkshowpic::TargetMode& mode = mkshowpic::modeOf(Target::cga);
    mkshowpic::RgbaImage ramp{mode.screenWidth, mode.screenHeight, {}};
    for (int y = 0; y < ramp.height; ++y)
        for (int x = 0; x < ramp.width; ++x) {
            uint8_t level = uint8_t(x * 255 / (ramp.width - 1));
            ramp.rgba.insert(ramp.rgba.end(), {level, level, level, 255});
        }
    auto linear = [](uint8_t c) {
        double v = c / 255.0;
        return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
    };
    for (mkshowpic::Dither dither : {mkshowpic::Dither::fs, mkshowpic::Dither::ordered}) {
        mkshowpic::MakeOptions options = forTarget(Target::cga);
        options.squarePixels = true; // the ramp is made for the screen's pixels
        options.ditherKind = dither;
        std::optional<Made> made = make(ramp, options);
        ASSERT_TRUE(made);
        double total = 0, totalLit = 0;
        for (int quarter = 0; quarter < 4; ++quarter) {
            double light = 0, lit = 0;
            int from = quarter * ramp.width / 4, to = (quarter + 1) * ramp.width / 4;
            for (int y = 0; y < ramp.height; ++y)
                for (int x = from; x < to; ++x) {
                    std::size_t at = std::size_t(y) * std::size_t(ramp.width) + std::size_t(x);
                    light += linear(ramp.rgba[at * 4]);
                    lit += made->pixels.colours[at];
                }
            double pixels = double(to - from) * ramp.height;
            EXPECT_NEAR(lit / pixels, light / pixels, 0.01)
                << mkshowpic::nameOf(dither) << " quarter " << quarter;
            total += light;
            totalLit += lit;
        }
        EXPECT_NEAR(totalLit / total, 1, 0.01) << mkshowpic::nameOf(dither);
    }
}

// --fit=none keeps the pixels 1:1 and says what the target's screen will not show.
TEST(FitNone, WarnsOfWhatTheScreenCuts) {
    vpc::testing::TempDir dir;
    struct Case {
        int width, height;
        const char* target;
        std::string warning;
    };
    const Case cases[] = {
        {640, 480, "ega",
         "the ega screen shows 640 x 350 of the picture's 640 x 480 pixels: 130 "
         "lines are not shown"},
        {721, 200, "hercules",
         "the hercules screen shows 720 x 200 of the picture's 721 x 200 "
         "pixels: 1 column is not shown"},
        {800, 600, "vga",
         "the vga screen shows 320 x 200 of the picture's 800 x 600 pixels: 480 "
         "columns and 400 lines are not shown"},
        {320, 200, "vga", ""},
    };
    for (const Case& c : cases) {
        std::string in = dir.file("in.png"), out = dir.file("OUT.EXE"), error;
        ASSERT_TRUE(vpc::writePng(
            in,
            vpc::RgbImage{c.width, c.height,
                          std::vector<uint8_t>(std::size_t(c.width) * c.height * 3, 99)},
            error));
        ::testing::internal::CaptureStderr();
        int status = mkshowpic::runMkshowpic(
            {std::string("--target=") + c.target, "--fit=none", "--rle", "-o", out, in});
        std::string err = ::testing::internal::GetCapturedStderr();
        EXPECT_EQ(status, 0) << err;
        EXPECT_EQ(err,
                  c.warning.empty() ? "" : "mkshowpic: warning: " + in + ": " + c.warning + "\n");
        std::optional<std::vector<uint8_t>> bytes = vpc::readWholeFile(out, error);
        ASSERT_TRUE(bytes) << error;
        std::optional<picture::PictureFile> file = picture::readPictureFile(*bytes, error);
        ASSERT_TRUE(file) << error;
        EXPECT_EQ(file->header.width, c.width);
        EXPECT_EQ(file->header.height, c.height);
    }
}

// The preview of a picture for a target is that target's screen, whatever the picture's
// size: an EGA picture kept 1:1 and larger than 640 x 350 still shows on the EGA.
TEST(Preview, ShowsTheTargetsScreen) {
    vpc::testing::TempDir dir;
    std::string in = dir.file("in.png"), out = dir.file("OUT.EXE"), preview = dir.file("p.png");
    std::string error;
    ASSERT_TRUE(vpc::writePng(in, rgbOf(syntheticPhoto(700, 400)), error)) << error;
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(mkshowpic::runMkshowpic(
                  {"--target=ega", "--fit=none", "--preview=" + preview, "-o", out, in}),
              0);
    ::testing::internal::GetCapturedStderr();
    std::optional<std::vector<uint8_t>> png = vpc::readWholeFile(preview, error);
    ASSERT_TRUE(png) << error;
    std::optional<mkshowpic::RgbaImage> shown =
        mkshowpic::decodeImage(*png, forTarget(Target::ega), error);
    ASSERT_TRUE(shown) << error;
    EXPECT_EQ(shown->width, 640);
    EXPECT_EQ(shown->height, 350);
}

// A field of one colour (with a little texture) keeps its mean brightness within 1 % on
// each screen's default dither: saturated colours far from the screen's, dark greys whose
// carried error would drain away, light ones.
TEST(Dithering, KeepsTheBrightnessOfAField) {
    struct Case {
        Target target;
        std::array<uint8_t, 3> colour;
    };
    const Case cases[] = {
        {Target::vga16, {40, 40, 40}},       {Target::vga16, {5, 5, 5}},
        {Target::ega, {200, 40, 20}},        {Target::ega, {60, 20, 90}},
        {Target::ega, {20, 20, 20}},         {Target::ega, {250, 250, 250}},
        {Target::cga, {40, 40, 40}},         {Target::cga, {60, 20, 90}},
        {Target::cga, {20, 90, 170}},        {Target::hercules, {60, 60, 60}},
        {Target::hercules, {215, 215, 215}},
    };
    auto linear = [](uint8_t c) {
        double v = c / 255.0;
        return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
    };
    auto luminance = [&](const uint8_t* rgb) {
        return 0.2126 * linear(rgb[0]) + 0.7152 * linear(rgb[1]) + 0.0722 * linear(rgb[2]);
    };
    for (const Case& c : cases) {
        const mkshowpic::TargetMode& mode = mkshowpic::modeOf(c.target);
        mkshowpic::RgbaImage field{mode.screenWidth / 2, mode.screenHeight / 2, {}};
        for (int i = 0; i < field.width * field.height; ++i) {
            int texture = i % 7 * 3 - 9;
            auto at = [&](int component, int by) {
                return uint8_t(std::clamp(c.colour[std::size_t(component)] + by, 0, 255));
            };
            field.rgba.insert(field.rgba.end(),
                              {at(0, texture), at(1, texture), at(2, -texture), 255});
        }
        mkshowpic::MakeOptions options = forTarget(c.target);
        options.fit = Fit::none;
        std::optional<Made> made = make(field, options);
        ASSERT_TRUE(made);
        double wanted = 0, shown = 0;
        for (std::size_t i = 0; i < made->pixels.colours.size(); ++i) {
            wanted += luminance(&field.rgba[i * 4]);
            unsigned index = made->pixels.colours[i];
            const uint8_t white[3] = {255, 255, 255};
            shown += mode.colours == mkshowpic::ColourSet::oneBit
                         ? (index ? luminance(white) : 0)
                         : luminance(&made->file.palette[index * 3]);
        }
        EXPECT_NEAR(shown / wanted, 1, 0.01) << mode.name << " " << int(c.colour[0]) << ","
                                             << int(c.colour[1]) << "," << int(c.colour[2]);
    }
}

// The palette refined for dithering keeps the image's lightest and darkest tones within
// reach, from a palette short of both (the means of the colours nearest would draw the end
// entries inward: a sky's highlights left flat and dark), entry 0 black where it is fixed, and
// every component a level of the DAC.
TEST(Palette, RefinedForDitheringKeepsTheExtremesInReach) {
    mkshowpic::RgbaImage sky{160, 120, {}};
    for (int y = 0; y < sky.height; ++y)
        for (int x = 0; x < sky.width; ++x) {
            double u = double(x) / (sky.width - 1);
            auto level = uint8_t(std::lround(60 + 180 * u * u)); // mostly the darker half
            sky.rgba.insert(sky.rgba.end(), {level, level, level, 255});
        }
    std::vector<mkshowpic::Colour> start;
    for (int i = 0; i < 16; ++i) {
        uint8_t level = mkshowpic::dacLevel(uint8_t(100 + 5 * i));
        start.push_back({level, level, level});
    }
    for (bool blackFirst : {false, true}) {
        if (blackFirst) start[0] = {0, 0, 0};
        std::vector<mkshowpic::Colour> palette =
            mkshowpic::refineForDithering(sky, start, blackFirst);
        ASSERT_EQ(palette.size(), start.size());
        int lightest = 0, darkest = 255;
        for (std::size_t i = blackFirst ? 1 : 0; i < palette.size(); ++i) {
            const mkshowpic::Colour& c = palette[i];
            for (uint8_t component : {c.r, c.g, c.b})
                EXPECT_EQ(component, mkshowpic::dacLevel(component));
            lightest = std::max(lightest, int(c.g));
            darkest = std::min(darkest, int(c.g));
        }
        EXPECT_GE(lightest, 236) << blackFirst; // the image's 240, a DAC step short at most
        if (blackFirst) {
            EXPECT_EQ((std::array{palette[0].r, palette[0].g, palette[0].b}),
                      (std::array<uint8_t, 3>{0, 0, 0}));
        } else {
            EXPECT_LE(darkest, 64); // the image's 60
        }
    }
}

} // namespace
} // namespace showpic::testing

namespace showpic::testing {
namespace {

// The portable resampler (the web page's) against libvips': a photograph's worth of smooth
// areas and hard edges, shrunk, enlarged and cut as the targets' screens do. Shrinking by
// less than twice libvips' gap of 2 they agree within a level; enlarging, and shrinking
// further (where libvips averages blocks first), their kernels meet a razor-sharp edge a
// little differently, so that the rows and columns along one differ more.
TEST(PortableResampling, AgreesWithLibvips) {
    struct Case {
        const char* what;
        int imageWidth, imageHeight;
        Target target;
        Fit fit;
        int largest;       // difference of a component, in levels
        double mean;       // difference over all components
        double beyondFour; // the share of components more than 4 levels apart
    };
    const Case cases[] = {
        {"shrunk by 2.5", 400, 300, Target::vga, Fit::contain, 1, 0.05, 0},
        {"shrunk by 4.7, cut", 3000, 400, Target::cga, Fit::cover, 110, 1, 0.04},
        {"enlarged by 2.3 and 3.2", 200, 150, Target::ega, Fit::contain, 110, 1, 0.04},
        {"enlarged by 3.2", 200, 150, Target::vesa, Fit::contain, 110, 1, 0.04},
        {"shrunk one way, enlarged the other", 500, 160, Target::cga, Fit::cover, 110, 1, 0.04},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        mkshowpic::RgbaImage image = syntheticPhoto(c.imageWidth, c.imageHeight);
        mkshowpic::Placement place = mkshowpic::placeOnScreen(
            c.imageWidth, c.imageHeight, mkshowpic::modeOf(c.target), c.fit, false);
        std::string error;
        std::optional<mkshowpic::RgbaImage> reference =
            mkshowpic::resampleForScreen(image, place, error);
        ASSERT_TRUE(reference) << error;
        mkshowpic::RgbaImage portable = mkshowpic::resamplePortable(image, place);
        ASSERT_EQ(portable.width, reference->width);
        ASSERT_EQ(portable.height, reference->height);
        ASSERT_EQ(portable.rgba.size(), reference->rgba.size());
        int largest = 0;
        double total = 0, beyond = 0;
        for (std::size_t i = 0; i < portable.rgba.size(); ++i) {
            int difference = std::abs(int(portable.rgba[i]) - int(reference->rgba[i]));
            largest = std::max(largest, difference);
            total += difference;
            beyond += difference > 4;
        }
        EXPECT_LE(largest, c.largest);
        EXPECT_LE(total / double(portable.rgba.size()), c.mean);
        EXPECT_LE(beyond / double(portable.rgba.size()), c.beyondFour);
    }
}

// Whether this process has mapped a file whose path holds `part`.
bool mapped(const std::string& part) {
    std::string error;
    const std::optional<std::vector<uint8_t>> maps = vpc::readWholeFile("/proc/self/maps", error);
    return maps && std::string(maps->begin(), maps->end()).find(part) != std::string::npos;
}

// A 1 x 1 BMP (24 bits, bottom-up) of one colour, which ImageMagick's module reads.
std::vector<uint8_t> oneColourBmp(uint8_t red, uint8_t green, uint8_t blue) {
    std::vector<uint8_t> bmp = {'B', 'M', 58, 0, 0, 0, 0, 0, 0, 0, 54, 0, 0, 0, 40, 0, 0, 0,
                                1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 24, 0, 0, 0, 0, 0, 4, 0, 0, 0,
                                0x13, 0x0B, 0, 0, 0x13, 0x0B, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    bmp.insert(bmp.end(), {blue, green, red, 0});
    return bmp;
}

// mkshowpic itself only resamples (its decoder reads the images): the image library starts
// with none of its modules, which are a tenth of a run. A process that reads an image after
// all gets the module of its format then. In a process of its own, as the library starts once.
TEST(ImageLibrary, ResamplingLoadsNoModuleAndAReadLoadsItsOwn) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            mkshowpic::RgbaImage image = syntheticPhoto(64, 48);
            std::string error;
            const mkshowpic::Placement place =
                mkshowpic::placeOnScreen(64, 48, mkshowpic::modeOf(Target::vga), Fit::contain,
                                         false);
            if (!mkshowpic::resampleForScreen(image, place, error)) _exit(2);
            if (mapped("vips-modules")) _exit(3);
            mkshowpic::MakeOptions options;
            options.target = Target::none;
            std::optional<mkshowpic::RgbaImage> read =
                mkshowpic::decodeImageHere(oneColourBmp(200, 100, 50), options, error);
            if (!read || read->rgba.size() != 4 || read->rgba[0] != 200 || read->rgba[2] != 50)
                _exit(4);
            _exit(mapped("vips-magick") ? 0 : 5);
        },
        ::testing::ExitedWithCode(0), "");
}

} // namespace
} // namespace showpic::testing

namespace showpic::testing {
namespace {

// Pixels decoded elsewhere (the web page's): transparent ones laid over the background by
// their alpha before the colours are chosen, and only the options that make a picture taken.
TEST(PictureFromPixels, LaysTransparentPixelsOverTheBackground) {
    // Clear red, and white at half alpha, over #3060C0: the background, and half way to white.
    mkshowpic::RgbaImage image{4, 2, {}};
    for (int i = 0; i < 8; ++i)
        image.rgba.insert(image.rgba.end(),
                          i < 4 ? std::initializer_list<uint8_t>{255, 0, 0, 0}
                                : std::initializer_list<uint8_t>{255, 255, 255, 128});
    std::string error;
    std::optional<std::vector<uint8_t>> bytes =
        mkshowpic::pictureFromPixels(image, {"--bits=8", "--background=#3060c0"}, error);
    ASSERT_TRUE(bytes) << error;
    std::optional<picture::PictureFile> file = picture::readPictureFile(*bytes, error);
    ASSERT_TRUE(file) << error;
    std::set<std::array<int, 3>> colours;
    for (int entry = 0; entry < 2; ++entry)
        colours.insert({file->palette[entry * 3] / 4, file->palette[entry * 3 + 1] / 4,
                        file->palette[entry * 3 + 2] / 4}); // as the 18-bit DAC holds them
    EXPECT_EQ(colours, (std::set<std::array<int, 3>>{{0x30 / 4, 0x60 / 4, 0xc0 / 4},
                                                     {0x98 / 4, 0xb0 / 4, 0xe0 / 4}}));

    for (const std::vector<std::string>& refused : {std::vector<std::string>{"--native"},
                                                    {"-o", "OUT.EXE"},
                                                    {"--preview=p.png"},
                                                    {"photo.png"},
                                                    {"--target=cga", "--bits=8"},
                                                    {"--no-clobber"},
                                                    {"--background=bleu"}}) {
        std::string reason;
        EXPECT_FALSE(mkshowpic::pictureFromPixels(image, refused, reason)) << refused[0];
        EXPECT_FALSE(reason.empty()) << refused[0];
    }
    error.clear();
    EXPECT_FALSE(mkshowpic::pictureFromPixels({3, 3, std::vector<uint8_t>(35)}, {}, error));
    EXPECT_EQ(error, "the pixels are not 3 x 3 RGBA");
}

// A CSS colour name (in any case) and the short #RGB are the colours their hex forms give:
// the same picture, byte for byte.
TEST(PictureFromPixels, ColourNamesAndShortFormsAreTheirHexColours) {
    mkshowpic::RgbaImage image{2, 1, {0, 0, 0, 0, 255, 255, 255, 0}};
    auto made = [&](const std::string& background) {
        std::string error;
        std::optional<std::vector<uint8_t>> bytes =
            mkshowpic::pictureFromPixels(image, {"--bits=8", "--background=" + background}, error);
        EXPECT_TRUE(bytes) << background << ": " << error;
        return bytes.value_or(std::vector<uint8_t>{});
    };
    const std::pair<const char*, const char*> same[] = {{"NavajoWhite", "#ffdead"},
                                                        {"rebeccapurple", "#663399"},
                                                        {"grey", "#808080"},
                                                        {"#3Cf", "#33ccff"}};
    for (auto [name, hex] : same)
        EXPECT_EQ(made(name), made(hex)) << name;
    EXPECT_NE(made("grey"), made("#808081"));
}

} // namespace
} // namespace showpic::testing
