// Rendering speed of the VGA (a mode 13h frame, an 80 x 25 text frame, a 640 x 480 256-colour
// frame) and the host cost of one port write and one display memory write.
#include "platform/core/machine.h"
#include "platform/fonts/font_sets.h"
#include "platform/hosted/binding.h"
#include "platform/pc.h"
#include "platform/vga/vga_adapter.h"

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

// A machine with only the VGA, in the given mode.
struct VgaBench {
    explicit VgaBench(uint8_t mode) {
        machine.setDisplayAdapter(makeVgaAdapter(fonts()));
        pc::Registers r{};
        r.ax = mode;
        machine.interrupt(0x10, r);
    }
    VgaAdapter& vga() { return static_cast<VgaAdapter&>(machine.display()); }
    void fillPlanes() {
        VgaMemory& memory = vga().memory();
        for (uint32_t offset = 0; offset < memory.planeSize(); ++offset)
            for (unsigned p = 0; p < 4; ++p)
                memory.setPlane(p, offset, uint8_t(offset * 7 + p * 61));
    }
    Machine machine;
};

// 640 x 480 in 256 colours, one byte per pixel in display order: mode 13h's chain-4 and
// doubleword addressing with 160 character clocks (640 pixels) a line, 480 lines shown once
// each, 640 bytes from one line to the next.
void program640x480x256(VgaAdapter& vga) {
    struct Setting {
        uint8_t index, value;
    };
    const Setting crtc[] = {
        {0x11, 0x0C}, // unlock
        {0x00, 0xC3}, {0x01, 0x9F}, {0x02, 0xA0}, {0x03, 0x82}, {0x04, 0xA8}, {0x05, 0x80},
        {0x06, 0x0B}, {0x07, 0x3E}, {0x09, 0x40}, {0x10, 0xEA}, {0x11, 0x8C}, {0x12, 0xDF},
        {0x13, 0x50}, {0x14, 0x40}, {0x15, 0xE7}, {0x16, 0x04}, {0x17, 0xA3},
    };
    vga.out8(0x3C2, 0xE3);
    for (const Setting& s : crtc)
        vga.writeIndexed(0x3D4, s.index, s.value);
}

void BM_RenderMode13h(benchmark::State& state) {
    VgaBench bench(0x13);
    bench.fillPlanes();
    vpc::bench::renderFrames(state, bench.machine.display(), 320, 200);
}
BENCHMARK(BM_RenderMode13h);

void BM_RenderText80x25(benchmark::State& state) {
    VgaBench bench(0x03);
    for (uint32_t cell = 0; cell < 80 * 25; ++cell) {
        bench.vga().memory().write8(0xB8000 + cell * 2, uint8_t(cell));
        bench.vga().memory().write8(0xB8000 + cell * 2 + 1, uint8_t(cell * 13));
    }
    vpc::bench::renderFrames(state, bench.machine.display(), 720, 400);
}
BENCHMARK(BM_RenderText80x25);

void BM_Render640x480x256(benchmark::State& state) {
    VgaBench bench(0x13);
    program640x480x256(bench.vga());
    bench.fillPlanes();
    vpc::bench::renderFrames(state, bench.machine.display(), 640, 480);
}
BENCHMARK(BM_Render640x480x256);

void BM_PortWrite(benchmark::State& state) {
    VgaBench bench(0x13);
    uint8_t index = 0;
    for (auto _ : state)
        bench.machine.io.out8(0x3C8, index++);
}
BENCHMARK(BM_PortWrite);

void BM_DisplayMemoryWrite(benchmark::State& state) {
    VgaBench bench(0x13);
    bindMachine(&bench.machine);
    uint16_t offset = 0;
    for (auto _ : state) {
        pc::write8(0xA000, offset, uint8_t(offset));
        ++offset;
    }
    bindMachine(nullptr);
}
BENCHMARK(BM_DisplayMemoryWrite);

} // namespace
} // namespace vpc
