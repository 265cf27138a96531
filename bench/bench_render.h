// Rendering whole frames of a display adapter, for the benchmarks of every adapter.
#pragma once

#include "platform/core/display_adapter.h"

#include <benchmark/benchmark.h>

namespace vpc::bench {

// Frames of the expected size, again and again; skipped when the mode shows another size.
inline void renderFrames(benchmark::State& state, DisplayAdapter& display, int width, int height) {
    RgbImage image;
    display.render(image);
    if (image.width != width || image.height != height) {
        state.SkipWithError("the mode does not show the expected picture size");
        return;
    }
    for (auto _ : state) {
        display.render(image);
        benchmark::DoNotOptimize(image.rgb.data());
        benchmark::ClobberMemory();
    }
    state.counters["pixels/s"] =
        benchmark::Counter(double(width) * height, benchmark::Counter::kIsIterationInvariantRate);
}

} // namespace vpc::bench
