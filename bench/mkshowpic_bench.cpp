// mkshowpic's conversion of a 1000 x 872 photograph's worth of pixels for each target: the fit
// to the screen, the choice of colours, the dither and its brightness held to the image's; and
// of a 12-megapixel JPEG, decoded too (bench/compare-converters times ImageMagick's same job).
// mkshowpic_runs_bench.cpp runs the program itself: its memory and its batches.
#include "bench/mkshowpic_images.h"
#include "tools/mkshowpic/mkshowpic.h"

#include <benchmark/benchmark.h>

namespace {

using mkshowpic::bench::largeJpeg;

const mkshowpic::RgbaImage& photo() {
    static const mkshowpic::RgbaImage image = mkshowpic::bench::texturedGradients(1000, 872);
    return image;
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
