// mkshowpic's conversion of a 1000 x 872 photograph's worth of pixels for each target: the fit
// to the screen, the choice of colours, the dither and its brightness held to the image's.
#include "tools/mkshowpic/mkshowpic.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>

namespace {

// Smooth gradients with a fine texture over them, as a photograph has.
const mkshowpic::RgbaImage& photo() {
    static const mkshowpic::RgbaImage image = [] {
        mkshowpic::RgbaImage p{1000, 872, {}};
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
    }();
    return image;
}

void makePictureFor(benchmark::State& state) {
    const mkshowpic::Target targets[] = {mkshowpic::Target::vesa,  mkshowpic::Target::vga,
                                         mkshowpic::Target::vga16, mkshowpic::Target::ega,
                                         mkshowpic::Target::cga,   mkshowpic::Target::hercules};
    mkshowpic::MakeOptions options;
    options.target = targets[state.range(0)];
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

} // namespace
