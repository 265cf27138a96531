// A booted PC put back to its snapshot, against booting one, on the machines the fuzz
// targets use most. A restore copies back the pages of memory and display memory written
// since the snapshot and makes DOS anew: after a small dirtying a few microseconds, after a
// large one the copy of what it wrote.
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

// A small dirtying (a few bytes of memory, a colour, the cursor: a handful of pages) and
// a large one (a mode set, which clears all display memory, and 320 KB of memory filled).
void dirty(vpc::VirtualPc& pc, bool large) {
    pc::Registers r{};
    if (large) {
        r.ax = 0x0004;
        pc.machine.interrupt(0x10, r);
        for (uint16_t segment = 0x2000; segment < 0x7000; segment += 0x1000)
            pc.machine.memory.fill(segment, 0, 0x5A, 0x10000);
    } else {
        r.ax = 0x0200;
        r.dx = 0x0A0A;
        pc.machine.interrupt(0x10, r);
        pc.machine.memory.write8(0x10000, 1);
    }
    pc.machine.io.out8(0x3C8, 1);
    pc.machine.io.out8(0x3C9, 63);
}

void RestoreSnapshot(benchmark::State& state) {
    vpc::PcConfig config = configFor(int(state.range(0)));
    bool large = state.range(1) != 0;
    vpc::VirtualPc pc(config, vpc::bench::installedFonts());
    pc.saveSnapshot();
    for (auto _ : state) {
        state.PauseTiming();
        dirty(pc, large);
        state.ResumeTiming();
        pc.restoreSnapshot();
        benchmark::DoNotOptimize(pc.machine.clock.nowNs());
    }
    state.SetLabel(std::string(config.machine) + (large ? ", large dirtying" : ", small dirtying"));
}

} // namespace

BENCHMARK(BootPc)->DenseRange(0, 3)->Unit(benchmark::kMicrosecond);
BENCHMARK(RestoreSnapshot)
    ->ArgsProduct({benchmark::CreateDenseRange(0, 3, 1), {0, 1}})
    ->Unit(benchmark::kMicrosecond);
