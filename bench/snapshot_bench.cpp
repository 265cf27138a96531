// A booted PC put back to its snapshot, against booting one, on the machines the fuzz
// targets use most. A restore is mostly the copy of the megabyte of memory and the display
// memory: tens of microseconds, a tenth of a VGA's boot (a CGA boots in about the time of
// a restore). Each restore follows a little work that dirties memory, the mode and the DAC.
#include "bench/bench_fonts.h"
#include "platform/hosted/virtual_pc.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

const char* const machines[] = {"vga", "vesa", "ega", "cga"};

vpc::PcConfig configFor(int index) {
    vpc::PcConfig config;
    config.machine = machines[index];
    config.driveC = "/nonexistent-bench-drive";
    return config;
}

void BootPc(benchmark::State& state) {
    vpc::PcConfig config = configFor(int(state.range(0)));
    for (auto _ : state) {
        vpc::VirtualPc pc(config, vpc::bench::installedFonts());
        benchmark::DoNotOptimize(pc.machine.clock.nowNs());
    }
    state.SetLabel(config.machine);
}

void RestoreSnapshot(benchmark::State& state) {
    vpc::PcConfig config = configFor(int(state.range(0)));
    vpc::VirtualPc pc(config, vpc::bench::installedFonts());
    pc.saveSnapshot();
    for (auto _ : state) {
        state.PauseTiming();
        pc::Registers r{};
        r.ax = 0x0004;
        pc.machine.interrupt(0x10, r);
        pc.machine.io.out8(0x3C8, 1);
        pc.machine.io.out8(0x3C9, 63);
        pc.machine.memory.write8(0x10000, 1);
        state.ResumeTiming();
        pc.restoreSnapshot();
        benchmark::DoNotOptimize(pc.machine.clock.nowNs());
    }
    state.SetLabel(config.machine);
}

} // namespace

BENCHMARK(BootPc)->DenseRange(0, 3)->Unit(benchmark::kMicrosecond);
BENCHMARK(RestoreSnapshot)->DenseRange(0, 3)->Unit(benchmark::kMicrosecond);
