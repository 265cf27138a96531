// AH=00h set mode and AH=0Fh get mode, with the register values of each mode.
#include "platform/bios/bios_data_area.h"
#include "platform/core/machine.h"
#include "platform/vga/bios/video_bios.h"
#include "platform/vga/vga_adapter.h"

namespace vpc {

namespace {

// The text modes' attribute controller: the 16 EGA colours, 9th column line graphics,
// blinking, panning 8 (none with 9-dot characters).
constexpr std::array<uint8_t, 20> textAttributes = {0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x14,
                                                    0x07, 0x38, 0x39, 0x3A, 0x3B, 0x3C, 0x3D,
                                                    0x3E, 0x3F, 0x0C, 0x00, 0x0F, 0x08};
// Text: odd/even at B800h, graphics controller in alphanumeric mode.
constexpr std::array<uint8_t, 9> textGraphics = {0x00, 0x00, 0x00, 0x00, 0x00,
                                                 0x10, 0x0E, 0x00, 0xFF};

// 40 x 25, 9 x 16 cells: 360 x 400 at 70 Hz from the 28 MHz clock halved.
constexpr ModeRegisters text40x25 = {
    0x67,
    {0x08, 0x03, 0x00, 0x02},
    {0x2D, 0x27, 0x28, 0x90, 0x2B, 0xA0, 0xBF, 0x1F, 0x00, 0x4F, 0x0D, 0x0E, 0x00,
     0x00, 0x00, 0x00, 0x9C, 0x8E, 0x8F, 0x14, 0x1F, 0x96, 0xB9, 0xA3, 0xFF},
    textGraphics,
    textAttributes,
};

// 80 x 25, 9 x 16 cells: 720 x 400 at 70 Hz from the 28 MHz clock.
constexpr ModeRegisters text80x25 = {
    0x67,
    {0x00, 0x03, 0x00, 0x02},
    {0x5F, 0x4F, 0x50, 0x82, 0x55, 0x81, 0xBF, 0x1F, 0x00, 0x4F, 0x0D, 0x0E, 0x00,
     0x00, 0x00, 0x00, 0x9C, 0x8E, 0x8F, 0x28, 0x1F, 0x96, 0xB9, 0xA3, 0xFF},
    textGraphics,
    textAttributes,
};

// 320 x 200 x 256: chain-4, doubleword addressing, each row scanned twice (400 lines).
constexpr ModeRegisters graphics320x200x256 = {
    0x63,
    {0x01, 0x0F, 0x00, 0x0E},
    {0x5F, 0x4F, 0x50, 0x82, 0x54, 0x80, 0xBF, 0x1F, 0x00, 0x41, 0x00, 0x00, 0x00,
     0x00, 0x00, 0x00, 0x9C, 0x8E, 0x8F, 0x28, 0x40, 0x96, 0xB9, 0xA3, 0xFF},
    {0x00, 0x00, 0x00, 0x00, 0x00, 0x40, 0x05, 0x0F, 0xFF},
    {0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09,
     0x0A, 0x0B, 0x0C, 0x0D, 0x0E, 0x0F, 0x41, 0x00, 0x0F, 0x00},
};

// The 16-colour graphics modes' attribute controller: the EGA colours, graphics, all planes.
constexpr std::array<uint8_t, 20> planarAttributes = {0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x14,
                                                      0x07, 0x38, 0x39, 0x3A, 0x3B, 0x3C, 0x3D,
                                                      0x3E, 0x3F, 0x01, 0x00, 0x0F, 0x00};
// Planar graphics at A000h, 64 KB, write mode 0, all bits of the bit mask.
constexpr std::array<uint8_t, 9> planarGraphics = {0x00, 0x00, 0x00, 0x00, 0x00,
                                                   0x00, 0x05, 0x0F, 0xFF};

// 640 x 200 in two colours, as the CGA lays it out: plane 0 only, at B800h; even lines in
// the first 8 KB, odd lines in the second (the row scan counter drives address bit 13),
// each line scanned twice. Pixel value 1 shows palette register 1, bright white.
constexpr ModeRegisters graphics640x200x2 = {
    0x63,
    {0x01, 0x01, 0x00, 0x06},
    {0x5F, 0x4F, 0x50, 0x82, 0x54, 0x80, 0xBF, 0x1F, 0x00, 0xC1, 0x00, 0x00, 0x00,
     0x00, 0x00, 0x00, 0x9C, 0x8E, 0x8F, 0x28, 0x00, 0x96, 0xB9, 0xC2, 0xFF},
    {0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x0D, 0x00, 0xFF},
    {0x00, 0x17, 0x17, 0x17, 0x17, 0x17, 0x17, 0x17, 0x17, 0x17,
     0x17, 0x17, 0x17, 0x17, 0x17, 0x17, 0x01, 0x00, 0x01, 0x00},
};

// 640 x 350 in 16 colours: four planes, 80 bytes a line, 70 Hz.
constexpr ModeRegisters graphics640x350x16 = {
    0xA3,
    {0x01, 0x0F, 0x00, 0x06},
    {0x5F, 0x4F, 0x50, 0x82, 0x54, 0x80, 0xBF, 0x1F, 0x00, 0x40, 0x00, 0x00, 0x00,
     0x00, 0x00, 0x00, 0x83, 0x85, 0x5D, 0x28, 0x0F, 0x63, 0xBA, 0xE3, 0xFF},
    planarGraphics,
    planarAttributes,
};

// 640 x 480 in 16 colours: four planes, 80 bytes a line, 60 Hz.
constexpr ModeRegisters graphics640x480x16 = {
    0xE3,
    {0x01, 0x0F, 0x00, 0x06},
    {0x5F, 0x4F, 0x50, 0x82, 0x54, 0x80, 0x0B, 0x3E, 0x00, 0x40, 0x00, 0x00, 0x00,
     0x00, 0x00, 0x00, 0xEA, 0x8C, 0xDF, 0x28, 0x00, 0xE7, 0x04, 0xE3, 0xFF},
    planarGraphics,
    planarAttributes,
};

// number, kind, columns, rows, char height, segment, page size, pages, colours, scan
// lines, CGA mode and colour registers, palette, registers.
constexpr std::array<VideoMode, 8> vgaModes = {{
    {0x00, ModeKind::Text, 40, 25, 16, 0xB800, 0x0800, 8, 16, 2, 0x2C, 0x30, DefaultPalette::Ega64,
     &text40x25},
    {0x01, ModeKind::Text, 40, 25, 16, 0xB800, 0x0800, 8, 16, 2, 0x28, 0x30, DefaultPalette::Ega64,
     &text40x25},
    {0x02, ModeKind::Text, 80, 25, 16, 0xB800, 0x1000, 8, 16, 2, 0x2D, 0x30, DefaultPalette::Ega64,
     &text80x25},
    {0x03, ModeKind::Text, 80, 25, 16, 0xB800, 0x1000, 8, 16, 2, 0x29, 0x30, DefaultPalette::Ega64,
     &text80x25},
    {0x06, ModeKind::Cga2, 80, 25, 8, 0xB800, 0x4000, 1, 2, 0, 0x1E, 0x3F, DefaultPalette::Cga64,
     &graphics640x200x2},
    {0x10, ModeKind::Planar16, 80, 25, 14, 0xA000, 0x8000, 2, 16, 1, 0x29, 0x30,
     DefaultPalette::Ega64, &graphics640x350x16},
    {0x12, ModeKind::Planar16, 80, 30, 16, 0xA000, 0xA000, 1, 16, 3, 0x29, 0x30,
     DefaultPalette::Ega64, &graphics640x480x16},
    {0x13, ModeKind::Packed256, 40, 25, 8, 0xA000, 0xFA00, 1, 256, 2, 0x09, 0x3F,
     DefaultPalette::Vga256, &graphics320x200x256},
}};

constexpr uint8_t keepMemoryBit = 0x80;
constexpr uint16_t defaultCursorShape = 0x0607; // lines 6-7 of an 8-line cell, emulated

} // namespace

std::span<const VideoMode> standardVgaModes() {
    return vgaModes;
}

void VideoBios::setModeService(pc::Registers& r) {
    setMode(uint8_t(r.al() & ~keepMemoryBit), (r.al() & keepMemoryBit) == 0);
}

void VideoBios::getModeService(pc::Registers& r) {
    r.setAl(uint8_t(peek8(bios::videoMode) | (peek8(bios::egaMisc) & bios::egaMiscKeepMemory)));
    r.setAh(uint8_t(peek16(bios::columns)));
    r.setBh(peek8(bios::activePage));
}

bool VideoBios::setMode(uint8_t number, bool clearMemory) {
    const VideoMode* mode = findMode(number);
    if (!mode) return false;
    programRegisters(*mode->registers);
    programChipRegisters(*mode);
    loadDefaultPalette(*mode);
    if (clearMemory) clearScreen(*mode);
    if (mode->text()) loadTextFont(*mode);
    fillModeDataArea(*mode, clearMemory);
    programCursorShape(defaultCursorShape);
    programCursorLocation();
    pointFontVectors(*mode);
    vga_.countModeSet();
    return true;
}

// The sequencer is held in reset while the rest is loaded, so the raster takes its new
// timing once; the CRTC is unlocked before its timing registers are written.
void VideoBios::programRegisters(const ModeRegisters& registers) {
    VgaAdapter& vga = vga_;
    vga.writeIndexed(Sequencer::indexPort, Sequencer::Reset, 0x01);
    vga.out8(GeneralRegisters::miscOutputWritePort, registers.miscOutput);
    for (uint8_t i = 0; i < registers.sequencer.size(); ++i)
        vga.writeIndexed(Sequencer::indexPort, uint8_t(i + 1), registers.sequencer[i]);

    uint16_t crtc = vga.registers().general.crtcIndexPort();
    vga.writeIndexed(crtc, Crtc::VerticalRetraceEnd,
                     uint8_t(registers.crtc[Crtc::VerticalRetraceEnd] & 0x7F));
    for (uint8_t i = 0; i < registers.crtc.size(); ++i)
        vga.writeIndexed(crtc, i, registers.crtc[i]);

    for (uint8_t i = 0; i < registers.graphics.size(); ++i)
        vga.writeIndexed(GraphicsController::indexPort, i, registers.graphics[i]);

    vga.in8(vga.registers().general.inputStatus1Port());
    for (uint8_t i = 0; i < registers.attribute.size(); ++i) {
        vga.out8(AttributeController::indexDataPort, i);
        vga.out8(AttributeController::indexDataPort, registers.attribute[i]);
    }
    vga.out8(AttributeController::indexDataPort, AttributeController::ColourSelect);
    vga.out8(AttributeController::indexDataPort, 0x00);

    vga.writeIndexed(Sequencer::indexPort, Sequencer::Reset, 0x03);
    vga.out8(AttributeController::indexDataPort, 0x20); // the palette back to the display
}

// Text: blanks in light grey on black over the whole 32 KB; graphics: all planes zero.
void VideoBios::clearScreen(const VideoMode& mode) {
    VgaMemory& memory = vga_.memory();
    if (!mode.text()) {
        memory.clear();
        return;
    }
    memory.fill(linear(mode.segment, 0), 0x8000, 0x20, 0x07);
}

void VideoBios::fillModeDataArea(const VideoMode& mode, bool clearMemory) {
    recordMode({mode.number, mode.columns, mode.rows, mode.charHeight, mode.pageSize,
                defaultCursorShape, vga_.registers().general.crtcIndexPort(), mode.cgaModeControl,
                mode.cgaColourSelect});
    uint8_t misc = uint8_t(peek8(bios::egaMisc) & ~bios::egaMiscKeepMemory);
    poke8(bios::egaMisc, uint8_t(misc | (clearMemory ? 0 : bios::egaMiscKeepMemory)));
}

} // namespace vpc
