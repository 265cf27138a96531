// mkshowpic's conversion of a 1000 x 872 photograph's worth of pixels for each target: the fit
// to the screen, the choice of colours, the dither and its brightness held to the image's; and
// of a 12-megapixel JPEG, decoded too (bench/compare-converters times ImageMagick's same job).
#include "tools/mkshowpic/mkshowpic.h"

#include <benchmark/benchmark.h>
#include <vips/vips.h>

#include <cmath>
#include <cstdio>

namespace {

// Smooth gradients with a fine texture over them, as a photograph has.
mkshowpic::RgbaImage texturedGradients(int width, int height) {
    mkshowpic::RgbaImage p{width, height, {}};
    p.rgba.reserve(std::size_t(p.width) * std::size_t(p.height) * 4);
    for (int y = 0; y < p.height; ++y)
        for (int x = 0; x < p.width; ++x) {
            float u = float(x) / float(p.width), v = float(y) / float(p.height);
            float texture = 12 * std::sin(float(x) * 0.7f) * std::cos(float(y) * 0.45f);
            auto level = [&](float base) {
                return uint8_t(std::fmin(255.f, std::fmax(0.f, base + texture)));
            };
            p.rgba.insert(p.rgba.end(), {level(40 + 190 * u * v), level(60 + 150 * v),
                                         level(220 - 180 * u), 255});
        }
    return p;
}

const mkshowpic::RgbaImage& photo() {
    static const mkshowpic::RgbaImage image = texturedGradients(1000, 872);
    return image;
}

// 4000 x 3000 of the same, as a JPEG of quality 90 (empty if libvips could not make it).
const std::vector<uint8_t>& largeJpeg() {
    static const std::vector<uint8_t> bytes = [] {
        std::vector<uint8_t> out;
        mkshowpic::RgbaImage image = texturedGradients(4000, 3000);
        if (VIPS_INIT("mkshowpic_bench") != 0) return out;
        VipsImage* vi = vips_image_new_from_memory(image.rgba.data(), image.rgba.size(),
                                                   image.width, image.height, 4, VIPS_FORMAT_UCHAR);
        VipsImage* rgb = nullptr;
        void* buffer = nullptr;
        std::size_t size = 0;
        if (vi && vips_extract_band(vi, &rgb, 0, "n", 3, nullptr) == 0 &&
            vips_jpegsave_buffer(rgb, &buffer, &size, "Q", 90, nullptr) == 0) {
            out.assign(static_cast<uint8_t*>(buffer), static_cast<uint8_t*>(buffer) + size);
            g_free(buffer);
        }
        if (rgb) g_object_unref(rgb);
        if (vi) g_object_unref(vi);
        return out;
    }();
    return bytes;
}

const mkshowpic::Target allTargets[] = {mkshowpic::Target::vesa,  mkshowpic::Target::vga,
                                        mkshowpic::Target::vga16, mkshowpic::Target::ega,
                                        mkshowpic::Target::cga,   mkshowpic::Target::hercules};

void makePictureFor(benchmark::State& state) {
    mkshowpic::MakeOptions options;
    options.target = allTargets[state.range(0)];
    options.bitsPerPixel = mkshowpic::modeOf(options.target).bitsPerPixel;
    state.SetLabel(std::string(mkshowpic::modeOf(options.target).name));
    for (auto _ : state) {
        std::string error;
        auto file = mkshowpic::makePicture(photo(), options, error);
        if (!file) {
            state.SkipWithError(error.c_str());
            break;
        }
        benchmark::DoNotOptimize(file);
    }
}
BENCHMARK(makePictureFor)->DenseRange(0, 5)->Unit(benchmark::kMillisecond);

// The whole job on a 12-megapixel JPEG: decoded, fitted, its colours chosen, dithered.
void makePictureFrom12MpJpeg(benchmark::State& state) {
    mkshowpic::MakeOptions options;
    options.target = allTargets[state.range(0)];
    options.bitsPerPixel = mkshowpic::modeOf(options.target).bitsPerPixel;
    state.SetLabel(std::string(mkshowpic::modeOf(options.target).name));
    if (largeJpeg().empty()) {
        state.SkipWithError("libvips could not make the JPEG");
        return;
    }
    for (auto _ : state) {
        std::string error;
        auto image = mkshowpic::decodeImage(largeJpeg(), options, error);
        auto file = image ? mkshowpic::makePicture(*image, options, error) : std::nullopt;
        if (!file) {
            state.SkipWithError(error.c_str());
            break;
        }
        benchmark::DoNotOptimize(file);
    }
}
BENCHMARK(makePictureFrom12MpJpeg)
    ->DenseRange(0, 5)
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime()
    ->UseRealTime();

} // namespace
