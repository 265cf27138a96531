// Pixels and characters in the CGA's 640 x 200 mode: one bit per pixel, bit 7 leftmost,
// even lines from B800:0000 and odd lines from B800:2000, 80 bytes each. Characters are
// the ROM's 8 x 8 glyphs (codes 80h-FFh from the table INT 1Fh points at).
#include "platform/core/machine.h"
#include "platform/pc_video/crt_adapter.h"
#include "platform/pc_video/pc_video_bios.h"

#include <array>

namespace vpc {

namespace {
constexpr unsigned glyphHeight = 8;
constexpr unsigned bytesPerLine = 80;
constexpr uint32_t oddLines = 0x2000;
constexpr uint8_t xorColour = 0x80;
} // namespace

uint32_t PcVideoBios::graphicsLine(unsigned y) {
    return 0xB8000 + (y >> 1) * bytesPerLine + (y & 1) * oddLines;
}

// AL colour (bit 7: XOR), CX column, DX row.
void PcVideoBios::writePixelService(pc::Registers& r) {
    const PcVideoMode* mode = currentMode();
    if (!mode || !mode->graphics || r.cx >= 640 || r.dx >= 200) return;
    uint8_t& byte = videoByte(graphicsLine(r.dx) + r.cx / 8);
    uint8_t bit = uint8_t(0x80u >> (r.cx & 7));
    if (r.al() & xorColour)
        byte = uint8_t(byte ^ ((r.al() & 1) ? bit : 0));
    else
        byte = uint8_t((r.al() & 1) ? byte | bit : byte & ~bit);
}

void PcVideoBios::readPixelService(pc::Registers& r) {
    const PcVideoMode* mode = currentMode();
    if (!mode || !mode->graphics || r.cx >= 640 || r.dx >= 200) return;
    uint8_t byte = videoByte(graphicsLine(r.dx) + r.cx / 8);
    r.setAl((byte >> (7 - (r.cx & 7))) & 1);
}

uint8_t PcVideoBios::glyphRow(uint8_t code, unsigned row) {
    pc::FarPointer table = code < 128 ? lowerGlyphs : machine().vector(0x1F);
    uint32_t at = (uint32_t(table.segment) << 4) + table.offset + (code & 0x7F) * glyphHeight + row;
    return peek8(at);
}

void PcVideoBios::drawGlyph(CursorPosition at, uint8_t code, uint8_t colour) {
    for (unsigned row = 0; row < glyphHeight; ++row) {
        uint8_t& byte = videoByte(graphicsLine(at.row * glyphHeight + row) + at.column);
        uint8_t ink = (colour & 1) ? glyphRow(code, row) : 0;
        byte = (colour & xorColour) ? uint8_t(byte ^ ink) : ink;
    }
}

uint8_t PcVideoBios::matchGlyph(CursorPosition at) {
    std::array<uint8_t, glyphHeight> pattern{};
    for (unsigned row = 0; row < glyphHeight; ++row)
        pattern[row] = videoByte(graphicsLine(at.row * glyphHeight + row) + at.column);
    for (unsigned code = 0; code < 256; ++code) {
        bool same = true;
        for (unsigned row = 0; row < glyphHeight && same; ++row)
            same = glyphRow(uint8_t(code), row) == pattern[row];
        if (same) return uint8_t(code);
    }
    return 0;
}

void PcVideoBios::copyGraphicsRow(uint8_t fromRow, uint8_t toRow, uint8_t left, uint8_t right) {
    for (unsigned line = 0; line < glyphHeight; ++line) {
        uint32_t source = graphicsLine(fromRow * glyphHeight + line);
        uint32_t target = graphicsLine(toRow * glyphHeight + line);
        for (unsigned column = left; column <= right; ++column)
            videoByte(target + column) = videoByte(source + column);
    }
}

void PcVideoBios::fillGraphicsRow(uint8_t row, uint8_t left, uint8_t right, uint8_t colour) {
    for (unsigned line = 0; line < glyphHeight; ++line) {
        uint32_t target = graphicsLine(row * glyphHeight + line);
        for (unsigned column = left; column <= right; ++column)
            videoByte(target + column) = (colour & 1) ? 0xFF : 0x00;
    }
}

} // namespace vpc
