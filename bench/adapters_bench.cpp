// The other adapters' costs on the host: a byte written through the banked 64 KB window
// (the VESA machine's, mapped straight onto display memory, and the ET4000's with read and
// write banks apart, which decodes every access), a bank switch by the VESA window
// function, and rendering a 640 x 480 frame in 256 colours (banked) and 16 colours (planar).
#include "platform/core/machine.h"
#include "platform/fonts/font_sets.h"
#include "platform/hosted/binding.h"
#include "platform/hosted/display_factory.h"
#include "platform/pc.h"

#include "bench/bench_fonts.h"
#include "bench/bench_render.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace vpc {
namespace {

const FontSets& fonts() {
    return vpc::bench::installedFonts();
}

struct AdapterBench {
    explicit AdapterBench(const char* name) {
        machine.setDisplayAdapter(makeDisplayAdapter(name, fonts()));
    }
    pc::Registers int10(uint16_t ax, uint16_t bx = 0, uint16_t dx = 0) {
        pc::Registers r{};
        r.ax = ax;
        r.bx = bx;
        r.dx = dx;
        machine.interrupt(0x10, r);
        return r;
    }
    // Every pixel of the frame a different value.
    void fill(uint32_t bytes) {
        for (uint32_t bank = 0; bank * 0x10000 < bytes; ++bank) {
            int10(0x4F05, 0, uint16_t(bank));
            for (uint32_t at = 0; at < 0x10000 && bank * 0x10000 + at < bytes; ++at)
                machine.memory.write8(0xA0000 + at, uint8_t(at * 7 + bank));
        }
    }
    Machine machine;
};

void writeThroughWindow(benchmark::State& state, AdapterBench& bench) {
    bindMachine(&bench.machine);
    uint16_t offset = 0;
    for (auto _ : state) {
        pc::write8(0xA000, offset, uint8_t(offset));
        ++offset;
    }
    bindMachine(nullptr);
    state.SetBytesProcessed(int64_t(state.iterations()));
}

void BM_BankedWindowWrite(benchmark::State& state) {
    AdapterBench bench("vesa");
    bench.int10(0x4F02, 0x0101);
    bench.int10(0x4F05, 0, 3);
    writeThroughWindow(state, bench);
}
BENCHMARK(BM_BankedWindowWrite);

void BM_SplitBankWindowWrite(benchmark::State& state) {
    AdapterBench bench("et4000");
    bench.int10(0x002E);
    bench.machine.io.out8(0x3CD, 0x32); // read bank 3, write bank 2
    writeThroughWindow(state, bench);
}
BENCHMARK(BM_SplitBankWindowWrite);

void BM_VesaWindowFunction(benchmark::State& state) {
    AdapterBench bench("vesa");
    bench.int10(0x4F02, 0x0101);
    pc::Registers info{};
    info.ax = 0x4F01;
    info.cx = 0x0101;
    info.es = 0x5000; // the mode information at 5000:0000
    bench.machine.interrupt(0x10, info);
    pc::FarPointer function{bench.machine.memory.read16(0x5000E),
                            bench.machine.memory.read16(0x5000C)};
    uint16_t position = 0;
    for (auto _ : state) {
        pc::Registers r{};
        r.dx = uint16_t(position++ & 7);
        bench.machine.farCall(function, r);
    }
}
BENCHMARK(BM_VesaWindowFunction);

void BM_RenderBanked640x480x256(benchmark::State& state) {
    AdapterBench bench("vesa");
    bench.int10(0x4F02, 0x0101);
    bench.fill(640 * 480);
    vpc::bench::renderFrames(state, bench.machine.display(), 640, 480);
}
BENCHMARK(BM_RenderBanked640x480x256);

void BM_RenderPlanar640x480x16(benchmark::State& state) {
    AdapterBench bench("vga");
    bench.int10(0x0012);
    for (uint32_t at = 0; at < 480 * 80; ++at)
        bench.machine.memory.write8(0xA0000 + at, uint8_t(at * 13));
    vpc::bench::renderFrames(state, bench.machine.display(), 640, 480);
}
BENCHMARK(BM_RenderPlanar640x480x16);

} // namespace
} // namespace vpc
