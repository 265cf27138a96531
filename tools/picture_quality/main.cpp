// build/picture_quality: the reference a target's screen is judged against (an image fitted
// to the screen as mkshowpic fits it, with all its colours), and the scores of a screenshot
// against it.
#include "platform/files/whole_file.h"
#include "platform/frontend/png_file.h"
#include "tools/mkshowpic/colour_space.h"
#include "tools/mkshowpic/fit.h"
#include "tools/picture_quality/quality.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

const char usage[] =
    "usage: picture_quality --reference=OUT.png [--target=NAME] [--fit=HOW] [--aspect=square]\n"
    "                       [--grey] IMAGE\n"
    "       picture_quality REFERENCE.png SCREEN.png\n"
    "The first writes IMAGE fitted to the target's screen (default vesa) as mkshowpic fits\n"
    "it, black borders, every colour kept (--grey: each pixel's luminance alone); the second\n"
    "prints the screen's blurred PSNR (dB; the blurred light coded as sRGB), the same in\n"
    "linear light, SSIM and brightness against the reference (%).\n";

int fail(const std::string& message) {
    std::fprintf(stderr, "picture_quality: %s\n", message.c_str());
    return 1;
}

std::optional<mkshowpic::RgbaImage> load(const std::string& path, std::string& error) {
    std::optional<std::vector<uint8_t>> bytes = vpc::readWholeFile(path, error);
    if (!bytes) return std::nullopt;
    mkshowpic::MakeOptions any{.target = mkshowpic::Target::vesa};
    std::optional<mkshowpic::RgbaImage> image = mkshowpic::decodeImage(*bytes, any, error);
    if (!image) error = path + ": " + error;
    return image;
}

vpc::RgbImage rgbOf(const mkshowpic::RgbaImage& image) {
    return quality::rgbFromRgba(image.width, image.height, image.rgba);
}

// Each pixel its linear luminance, coded as sRGB grey: what a one-bit screen can aim at.
void makeGrey(mkshowpic::RgbaImage& image) {
    const auto& lin = mkshowpic::linearTable();
    for (std::size_t i = 0; i + 3 < image.rgba.size(); i += 4) {
        uint8_t* p = &image.rgba[i];
        float light = mkshowpic::luminance({lin[p[0]], lin[p[1]], lin[p[2]]});
        p[0] = p[1] = p[2] = uint8_t(std::lround(255 * mkshowpic::codedFromLinear(light)));
    }
}

int writeReference(const std::string& out, const std::string& input,
                   const mkshowpic::MakeOptions& options, bool grey) {
    std::string error;
    std::optional<mkshowpic::RgbaImage> image = load(input, error);
    if (!image) return fail(error);
    std::optional<mkshowpic::RgbaImage> screen = mkshowpic::fittedScreen(*image, options, error);
    if (!screen) return fail(error);
    if (grey) makeGrey(*screen);
    if (!vpc::writePng(out, rgbOf(*screen), error)) return fail(error);
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    mkshowpic::MakeOptions options{.target = mkshowpic::Target::vesa};
    std::string reference;
    bool grey = false;
    std::vector<std::string> files;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        auto value = [&](const char* name) -> std::optional<std::string> {
            std::size_t n = std::strlen(name);
            if (a.compare(0, n, name) == 0) return a.substr(n);
            return std::nullopt;
        };
        if (auto v = value("--reference=")) {
            reference = *v;
        } else if (auto t = value("--target=")) {
            std::optional<mkshowpic::Target> target = mkshowpic::targetNamed(*t);
            if (!target) return fail("no such target: " + *t);
            options.target = *target;
        } else if (auto f = value("--fit=")) {
            std::optional<mkshowpic::Fit> fit = mkshowpic::fitNamed(*f);
            if (!fit || *fit == mkshowpic::Fit::none) return fail("--fit is contain or cover");
            options.fit = *fit;
        } else if (a == "--grey") {
            grey = true;
        } else if (a == "--aspect=square") {
            options.squarePixels = true;
        } else if (a.size() > 1 && a[0] == '-') {
            std::fputs(usage, stderr);
            return 64;
        } else {
            files.push_back(a);
        }
    }
    if (!reference.empty() && files.size() == 1)
        return writeReference(reference, files[0], options, grey);
    if (!reference.empty() || files.size() != 2) {
        std::fputs(usage, stderr);
        return 64;
    }
    std::string error;
    std::optional<mkshowpic::RgbaImage> a = load(files[0], error), b;
    if (a) b = load(files[1], error);
    if (!a || !b) return fail(error);
    quality::Scores s = quality::compare(rgbOf(*a), rgbOf(*b));
    std::printf("%.2f %.2f %.4f %+.2f\n", s.blurredPsnr, s.linearPsnr, s.ssim, s.brightness * 100);
    return 0;
}
