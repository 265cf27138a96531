#include "showpic/fades.h"

#include "platform/pc.h"
#include "showpic/adapters.h"
#include "showpic/options.h"
#include "showpic/picture.h"

namespace showpic {

uint8_t fadePalette[768];

namespace {

constexpr uint16_t pixelMaskPort = 0x3C6;
constexpr uint16_t dacWriteIndexPort = 0x3C8;
constexpr uint16_t dacDataPort = 0x3C9;
constexpr uint16_t miscOutputReadPort = 0x3CC;
constexpr uint16_t fadeSteps = 256;

// The two bits one component gives at each of its four levels: blue's values; green's are
// twice them and red's four times.
uint8_t EgaLevel(uint8_t component) {
    if (component >= 188) return 0x09;
    if (component >= 120) return 0x01;
    if (component >= 52) return 0x08;
    return 0;
}

void SetAttributeRegister(uint8_t index, uint8_t value) {
    pc::Registers r{};
    r.ax = 0x1000;
    r.bx = uint16_t(value << 8 | index);
    pc::interrupt(0x10, r);
}

// The source of the first colour load.
uint8_t SourceByte(uint16_t at) {
    return fadeRequested != 0 ? fadePalette[at] : PaletteByte(at);
}

void WriteFadeEntries(uint16_t entries) {
    WaitRetraceEnd();
    pc::out8(pixelMaskPort, 0xFF);
    for (uint16_t i = 0; i < entries; ++i) {
        pc::out8(dacWriteIndexPort, uint8_t(i));
        pc::out8(dacDataPort, uint8_t(fadePalette[i * 3] >> 2));
        pc::out8(dacDataPort, uint8_t(fadePalette[i * 3 + 1] >> 2));
        pc::out8(dacDataPort, uint8_t(fadePalette[i * 3 + 2] >> 2));
    }
}

// Every component `by` below the picture's, not below 0.
void LowerFadePalette(uint16_t by) {
    for (uint16_t k = 0; k < sizeof fadePalette; ++k) {
        int16_t value = int16_t(PaletteByte(k) - by);
        fadePalette[k] = value < 0 ? 0 : uint8_t(value);
    }
}

// 1 << `bitsPerPixel` entries: 2 to 256 for 1 to 8 bits. From 9 bits on that would run past
// the 256 entries of the palette (and wrap to 0 at 16), so the whole palette is faded there.
uint16_t UsedEntries() {
    int16_t bits = HeaderField(field::bitsPerPixel);
    return bits >= 1 && bits <= 8 ? uint16_t(1u << bits) : paletteEntries;
}

} // namespace

uint8_t EgaColour(uint8_t red, uint8_t green, uint8_t blue) {
    return uint8_t(EgaLevel(red) << 2 | EgaLevel(green) << 1 | EgaLevel(blue));
}

void SetPalette16() {
    if (AdapterCode == adapter::vga) {
        for (uint16_t i = 0; i < 16; ++i) {
            pc::Registers r{};
            r.ax = 0x1010;
            r.bx = i;
            r.setDh(uint8_t(SourceByte(uint16_t(i * 3)) >> 2));
            r.setCh(uint8_t(SourceByte(uint16_t(i * 3 + 1)) >> 2));
            r.setCl(uint8_t(SourceByte(uint16_t(i * 3 + 2)) >> 2));
            pc::interrupt(0x10, r);
        }
        for (uint8_t i = 0; i < 16; ++i)
            SetAttributeRegister(i, i);
        return;
    }
    for (uint8_t i = 0; i < 16; ++i)
        SetAttributeRegister(i, EgaColour(PaletteByte(uint16_t(i * 3)),
                                          PaletteByte(uint16_t(i * 3 + 1)),
                                          PaletteByte(uint16_t(i * 3 + 2))));
}

void WaitRetraceEnd() {
    pc::disableInterrupts();
    uint16_t status = (pc::in8(miscOutputReadPort) & 1) != 0 ? 0x3DA : 0x3BA;
    while ((pc::in8(status) & 0x08) != 0)
        pc::idle();
    pc::enableInterrupts();
}

void SetPalette256() {
    WaitRetraceEnd();
    pc::out8(pixelMaskPort, 0xFF);
    for (uint16_t entry = 0; entry < paletteEntries; ++entry) {
        pc::out8(dacWriteIndexPort, uint8_t(entry));
        for (uint16_t component = 0; component < 3; ++component)
            pc::out8(dacDataPort, uint8_t(SourceByte(uint16_t(entry * 3 + component)) >> 2));
    }
}

void FadeIn() {
    uint16_t entries = UsedEntries();
    uint16_t d = 254;
    for (uint16_t step = 1; step <= fadeSteps; ++step) {
        WriteFadeEntries(entries);
        if (step != fadeSteps) LowerFadePalette(d);
        --d;
    }
}

void FadeOut() {
    for (uint16_t k = 0; k < sizeof fadePalette; ++k)
        fadePalette[k] = PaletteByte(k);
    uint16_t entries = UsedEntries();
    uint16_t d = 1;
    for (uint16_t step = 1; step <= fadeSteps; ++step) {
        WriteFadeEntries(entries);
        if (step != fadeSteps) LowerFadePalette(d);
        ++d;
    }
}

} // namespace showpic
