// AH=12h alternate select, AH=1Ah display combination, AH=1Bh functionality and state.
#include "platform/bios/bios_data_area.h"
#include "platform/core/machine.h"
#include "platform/vga/bios/video_bios.h"
#include "platform/vga/bios/video_rom.h"
#include "platform/vga/vga_adapter.h"

#include <cstring>

namespace vpc {

namespace {

constexpr uint8_t supported = 0x12;        // AH=12h answers AL=12h for what it knows
constexpr uint8_t vgaColourDisplay = 0x08; // display combination code
constexpr uint8_t videoMemory256K = 0x03;

// What the BIOS can do, for AH=1Bh: modes 00h-03h, 06h, 10h, 12h and 13h, 400 scan lines in
// text, 8 font blocks of which 2 active, and the palette, cursor emulation, blink and
// combination services.
struct StaticFunctionality {
    uint8_t modes00to07 = 0x4F;
    uint8_t modes08to0F = 0x00;
    uint8_t modes10to13 = 0x0D;
    uint8_t reserved1[4] = {};
    uint8_t scanLines = 0x04; // bit 2: 400
    uint8_t fontBlocks = 8;
    uint8_t activeFontBlocks = 2;
    uint16_t functions = 0x0CF8; // bits 3-7, 10, 11
    uint16_t reserved2 = 0;
    uint8_t savePointerFunctions = 0;
    uint8_t reserved3 = 0;
};
static_assert(sizeof(StaticFunctionality) == 16);

// The 64-byte state buffer of AH=1Bh, field by field.
namespace state {
constexpr uint16_t staticTable = 0x00;
constexpr uint16_t mode = 0x04;
constexpr uint16_t columns = 0x05;
constexpr uint16_t pageSize = 0x07;
constexpr uint16_t pageStart = 0x09;
constexpr uint16_t cursorPositions = 0x0B;
constexpr uint16_t cursorShape = 0x1B;
constexpr uint16_t activePage = 0x1D;
constexpr uint16_t crtcPort = 0x1E;
constexpr uint16_t modeControl = 0x20;
constexpr uint16_t colourSelect = 0x21;
constexpr uint16_t rows = 0x22;
constexpr uint16_t charHeight = 0x23;
constexpr uint16_t activeDisplay = 0x25;
constexpr uint16_t alternateDisplay = 0x26;
constexpr uint16_t colours = 0x27;
constexpr uint16_t pages = 0x29;
constexpr uint16_t scanLines = 0x2A;
constexpr uint16_t primaryFont = 0x2B;
constexpr uint16_t secondaryFont = 0x2C;
constexpr uint16_t flags = 0x2D;
constexpr uint16_t memory = 0x31;
constexpr uint16_t size = 0x40;
} // namespace state

} // namespace

void VideoBios::writeStaticFunctionalityTable() {
    StaticFunctionality table;
    std::memcpy(machine().memory.writableBacking(
                    video_rom::base + video_rom::staticFunctionalityOffset, sizeof table),
                &table, sizeof table);
}

void VideoBios::alternateSelectService(pc::Registers& r) {
    switch (r.bl()) {
    case 0x10: // EGA information: colour, 256 KB, no feature bits, the switches
        r.setBh(0x00);
        r.setBl(videoMemory256K);
        r.setCh(0x00);
        r.setCl(uint8_t(peek8(bios::egaSwitches) & 0x0F));
        break;
    case 0x30: // scan lines of the next text mode set: only 400 (AL = 2) on this display
        if (r.al() == 2) {
            uint8_t flags = uint8_t(peek8(bios::vgaFlags) & ~bios::vgaFlagsScanLineBits);
            poke8(bios::vgaFlags, uint8_t(flags | bios::vgaFlags400Lines));
            r.setAl(supported);
        }
        break;
    case 0x31: { // AL = 0: mode sets load the default palette; 1: they leave it
        uint8_t flags = uint8_t(peek8(bios::vgaFlags) & ~bios::vgaFlagsNoPaletteLoad);
        poke8(bios::vgaFlags, uint8_t(flags | (r.al() & 1 ? bios::vgaFlagsNoPaletteLoad : 0)));
        r.setAl(supported);
        break;
    }
    case 0x34: { // AL = 0: cursor emulation on; 1: off
        uint8_t misc = uint8_t(peek8(bios::egaMisc) & ~0x01);
        poke8(bios::egaMisc, uint8_t(misc | (r.al() & 1)));
        r.setAl(supported);
        break;
    }
    case 0x36: { // AL = 0: display on; 1: off (sequencer screen off)
        uint8_t clocking = vga_.readIndexed(Sequencer::indexPort, Sequencer::ClockingMode);
        clocking = uint8_t((clocking & ~0x20) | (r.al() & 1 ? 0x20 : 0));
        vga_.writeIndexed(Sequencer::indexPort, Sequencer::ClockingMode, clocking);
        r.setAl(supported);
        break;
    }
    default:
        break;
    }
}

void VideoBios::displayCombinationService(pc::Registers& r) {
    if (r.al() == 0x00) {
        r.setBl(vgaColourDisplay);
        r.setBh(0x00);
        r.setAl(0x1A);
    } else if (r.al() == 0x01) {
        r.setAl(0x1A); // the combination is fixed; accepting it is all there is to do
    }
}

void VideoBios::functionalityService(pc::Registers& r) {
    if (r.bx != 0) return;
    uint32_t buffer = linear(r.es, r.di);
    for (uint16_t i = 0; i < state::size; ++i)
        poke8(buffer + i, 0);
    const VideoMode* mode = currentMode();
    auto put8 = [&](uint16_t at, uint8_t v) { poke8(buffer + at, v); };
    auto put16 = [&](uint16_t at, uint16_t v) { poke16(buffer + at, v); };

    put16(state::staticTable, video_rom::staticFunctionalityOffset);
    put16(state::staticTable + 2, video_rom::segment);
    put8(state::mode, peek8(bios::videoMode));
    put16(state::columns, peek16(bios::columns));
    put16(state::pageSize, peek16(bios::pageSize));
    put16(state::pageStart, peek16(bios::pageStart));
    for (uint16_t i = 0; i < 16; ++i)
        put8(uint16_t(state::cursorPositions + i), peek8(bios::cursorPositions + i));
    put16(state::cursorShape, peek16(bios::cursorShape));
    put8(state::activePage, peek8(bios::activePage));
    put16(state::crtcPort, peek16(bios::crtcPort));
    put8(state::modeControl, peek8(bios::modeControl));
    put8(state::colourSelect, peek8(bios::colourSelect));
    put8(state::rows, uint8_t(peek8(bios::lastRow) + 1));
    put16(state::charHeight, peek16(bios::charHeight));
    put8(state::activeDisplay, vgaColourDisplay);
    put8(state::alternateDisplay, 0x00);
    put16(state::colours, mode ? mode->colours : 16);
    put8(state::pages, mode ? mode->pages : 1);
    put8(state::scanLines, mode ? mode->scanLinesCode : 2);

    const Sequencer& seq = vga_.registers().sequencer;
    put8(state::primaryFont, uint8_t(seq.fontA()));
    put8(state::secondaryFont, uint8_t(seq.fontB()));
    uint8_t flags = 0;
    if (peek8(bios::vgaFlags) & bios::vgaFlagsNoPaletteLoad) flags |= 0x08;
    if ((peek8(bios::egaMisc) & 0x01) == 0) flags |= 0x10; // cursor emulation
    if (vga_.registers().attribute.blinkEnabled()) flags |= 0x20;
    put8(state::flags, flags);
    put8(state::memory, videoMemory256K);
    r.setAl(0x1B);
}

} // namespace vpc
