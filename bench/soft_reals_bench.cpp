// One frame of the show with its reals on the x87 and with the same reals in software, each
// in steady state from the same clock reading. Goal: the software frame under 100 us.
#include "demo/services/system.h"
#include "demo/show/show.h"
#include "tests/demo/soft_reals/show_access.h"

#include "bench/demo_bench_pc.h"

#include <benchmark/benchmark.h>

namespace {

template <void (*start)(double), void (*step)()> void ShowFrames(benchmark::State& state) {
    vpc::bench::DemoBenchPc pc;
    start(double(43200.0f));
    for (int i = 0; i < 600; ++i)
        step();
    for (auto _ : state) {
        step();
        benchmark::ClobberMemory();
    }
}

void StartX87Show(double seed) {
    demo::ShowCounters = {};
    demo::StartShow(seed);
}

void BM_ShowFrameX87Reals(benchmark::State& state) {
    ShowFrames<StartX87Show, demo::StepFrame>(state);
}
BENCHMARK(BM_ShowFrameX87Reals)->Unit(benchmark::kMicrosecond);

void BM_ShowFrameSoftReals(benchmark::State& state) {
    ShowFrames<soft_reals::StartShow, soft_reals::StepFrame>(state);
}
BENCHMARK(BM_ShowFrameSoftReals)->Unit(benchmark::kMicrosecond);

} // namespace
