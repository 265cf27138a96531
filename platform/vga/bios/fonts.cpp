// The ROM's glyph tables, the text font in plane 2, the font vectors and AH=11h.
#include "platform/bios/bios_data_area.h"
#include "platform/core/machine.h"
#include "platform/vga/bios/video_bios.h"
#include "platform/vga/bios/video_rom.h"
#include "platform/vga/vga_adapter.h"

#include <cstring>

namespace vpc {

namespace {
constexpr unsigned glyphSlotBytes = 32; // each glyph's room in plane 2
constexpr uint8_t fontPlane = 2;
} // namespace

pc::FarPointer VideoBios::font8x8() {
    return {video_rom::segment, video_rom::font8x8Offset};
}
pc::FarPointer VideoBios::font8x16() {
    return {video_rom::segment, video_rom::font8x16Offset};
}
pc::FarPointer VideoBios::font8x14() {
    return {video_rom::segment, video_rom::font8x14Offset};
}

pc::FarPointer VideoBios::fontFor(unsigned charHeight) {
    if (charHeight <= 8) return font8x8();
    return charHeight <= 14 ? font8x14() : font8x16();
}

// The 14-line set is the 16-line one without its top and bottom rows, which the glyphs
// leave blank but for the lines and blocks that run on into the next cell.
void VideoBios::writeRomFonts() {
    uint8_t* rom = machine().memory.writableBacking(video_rom::base, video_rom::size);
    const FontSets& fonts = vga_.fonts();
    std::memcpy(rom + video_rom::font8x8Offset, fonts.glyphs8x8.data(), fonts.glyphs8x8.size());
    std::memcpy(rom + video_rom::font8x16Offset, fonts.glyphs8x16.data(), fonts.glyphs8x16.size());
    for (unsigned code = 0; code < 256; ++code)
        std::memcpy(rom + video_rom::font8x14Offset + code * 14, &fonts.glyphs8x16[code * 16 + 1],
                    14);
}

// The mode's set into font block 0 of plane 2, from the ROM, each glyph in a 32-byte slot.
void VideoBios::loadTextFont(const VideoMode& mode) {
    pc::FarPointer font = fontFor(mode.charHeight);
    unsigned height = mode.charHeight <= 8 ? 8 : mode.charHeight <= 14 ? 14 : 16;
    const uint8_t* glyphs = machine().memory.backing() + linear(font.segment, font.offset);
    VgaMemory& memory = vga_.memory();
    for (unsigned code = 0; code < 256; ++code)
        for (unsigned row = 0; row < glyphSlotBytes; ++row)
            memory.setPlane(fontPlane, Sequencer::fontBlockOffset(0) + code * glyphSlotBytes + row,
                            row < height ? glyphs[code * height + row] : 0);
    vga_.writeIndexed(Sequencer::indexPort, Sequencer::CharacterMapSelect, 0x00);
}

// INT 43h: the glyphs of the mode's character height, which the BIOS draws characters with
// in graphics modes (all 256 of them).
void VideoBios::pointFontVectors(const VideoMode& mode) {
    machine().setVector(0x43, fontFor(mode.charHeight));
}

void VideoBios::fontService(pc::Registers& r) {
    switch (r.al()) {
    case 0x03: // font blocks for attribute bit 3 set (A) and clear (B)
        vga_.writeIndexed(Sequencer::indexPort, Sequencer::CharacterMapSelect, r.bl());
        break;
    case 0x30: { // font information: ES:BP table, CX bytes per character, DL rows - 1
        pc::FarPointer table{r.es, r.bp};
        switch (r.bh()) {
        case 0x00:
            table = machine().vector(0x1F);
            break;
        case 0x01:
            table = machine().vector(0x43);
            break;
        case 0x02:
            table = font8x14();
            break;
        case 0x03:
            table = font8x8();
            break;
        case 0x04:
            table = {font8x8().segment, uint16_t(font8x8().offset + 128 * 8)};
            break;
        case 0x06:
            table = font8x16();
            break;
        default:
            break;
        }
        r.es = table.segment;
        r.bp = table.offset;
        r.cx = peek16(bios::charHeight);
        r.setDl(peek8(bios::lastRow));
        break;
    }
    default:
        break;
    }
}

} // namespace vpc
