// Character cells in the graphics modes: a glyph of the INT 43h set drawn in 8 pixels by
// the mode's character height, read back by matching the set, and moved or cleared by the
// scroll services. Mode 13h goes through the display memory decode a line of a glyph (or of
// a cell row when scrolling) at a time; the modes of one bit per pixel in each plane
// (06h, 10h, 12h) reach their planes directly, a byte of eight pixels at a time, as a ROM
// does with the map mask and read map select.
// The banked super-VGA modes show no BIOS characters.
#include "platform/bios/bios_data_area.h"
#include "platform/core/machine.h"
#include "platform/vga/bios/video_bios.h"
#include "platform/vga/vga_adapter.h"

#include <algorithm>
#include <array>

namespace vpc {

namespace {

constexpr unsigned cellWidth = 8;
constexpr uint8_t xorColour = 0x80; // BL bit 7 in graphics modes: XOR the glyph on
constexpr uint32_t cgaOddLines = 0x2000;

unsigned planesOf(const VideoMode& mode) {
    return mode.kind == ModeKind::Cga2 ? 1 : 4;
}

// Where a pixel line starts in the planes: the CGA layout keeps odd lines 8 KB up.
uint32_t lineOffset(const VideoMode& mode, unsigned y) {
    if (mode.kind == ModeKind::Cga2)
        return (y >> 1) * uint32_t(mode.columns) + (y & 1) * cgaOddLines;
    return y * uint32_t(mode.columns);
}

} // namespace

uint8_t VideoBios::glyphRow(pc::FarPointer font, uint8_t code, unsigned row, unsigned height) {
    return peek8(linear(font.segment, uint16_t(font.offset + code * height + row)));
}

// The whole cell is drawn: set glyph bits in the colour, clear bits in colour 0. In modes of
// 16 colours or fewer, bit 7 of the colour XORs the set bits onto what is there instead; in
// the 256-colour mode all eight bits are the colour.
void VideoBios::drawGlyph(CursorPosition at, uint8_t code, uint8_t colour) {
    const VideoMode* mode = currentMode();
    if (mode->kind == ModeKind::Banked256) return;
    unsigned height = peek16(bios::charHeight);
    bool xorMode = mode->colours <= 16 && (colour & xorColour);
    pc::FarPointer font = machine().vector(0x43);
    VgaMemory& memory = vga_.memory();
    if (mode->bitPlanes()) {
        unsigned planes = planesOf(*mode);
        for (unsigned row = 0; row < height; ++row) {
            uint8_t bits = glyphRow(font, code, row, height);
            uint32_t offset = lineOffset(*mode, at.row * height + row) + at.column;
            uint32_t ink = 0; // the glyph's byte in the planes of the colour's set bits
            for (unsigned p = 0; p < planes; ++p)
                if ((colour >> p) & 1) ink |= uint32_t(bits) << (8 * p);
            if (!xorMode) {
                memory.fillPlanes(offset, 1, planes, ink);
                continue;
            }
            for (unsigned p = 0; p < planes; ++p)
                memory.setPlane(p, offset, uint8_t(memory.plane(p, offset) ^ (ink >> (8 * p))));
        }
        return;
    }
    unsigned width = mode->pixelWidth();
    uint32_t origin = linear(mode->segment, 0) + at.row * height * width + at.column * cellWidth;
    for (unsigned row = 0; row < height; ++row) {
        uint8_t bits = glyphRow(font, code, row, height);
        uint32_t line = origin + row * width;
        if (!xorMode) {
            std::array<uint8_t, cellWidth> pixels;
            for (unsigned i = 0; i < cellWidth; ++i)
                pixels[i] = (bits & (0x80u >> i)) ? colour : 0;
            memory.write(line, pixels.data(), cellWidth);
            continue;
        }
        for (unsigned i = 0; i < cellWidth; ++i)
            if (bits & (0x80u >> i))
                memory.write8(line + i, uint8_t(memory.read8(line + i) ^ colour));
    }
}

// Reading a character back in graphics: the glyph whose pattern the cell's non-zero
// pixels form, or 0 when none does.
uint8_t VideoBios::matchGlyph(CursorPosition at) {
    const VideoMode* mode = currentMode();
    if (mode->kind == ModeKind::Banked256) return 0;
    unsigned height = std::min<unsigned>(peek16(bios::charHeight), 16);
    std::array<uint8_t, 16> pattern{};
    VgaMemory& memory = vga_.memory();
    if (mode->bitPlanes()) {
        for (unsigned row = 0; row < height; ++row) {
            uint32_t offset = lineOffset(*mode, at.row * height + row) + at.column;
            for (unsigned p = 0; p < planesOf(*mode); ++p)
                pattern[row] |= memory.plane(p, offset);
        }
    } else {
        unsigned width = mode->pixelWidth();
        uint32_t origin =
            linear(mode->segment, 0) + at.row * height * width + at.column * cellWidth;
        for (unsigned row = 0; row < height; ++row)
            for (unsigned i = 0; i < cellWidth; ++i)
                if (memory.read8(origin + row * width + i) != 0)
                    pattern[row] |= uint8_t(0x80u >> i);
    }
    pc::FarPointer font = machine().vector(0x43);
    for (unsigned code = 0; code < 256; ++code) {
        bool same = true;
        for (unsigned row = 0; row < height && same; ++row)
            same = glyphRow(font, uint8_t(code), row, height) == pattern[row];
        if (same) return uint8_t(code);
    }
    return 0;
}

void VideoBios::copyGraphicsRow(uint8_t fromRow, uint8_t toRow, uint8_t left, uint8_t right) {
    const VideoMode* mode = currentMode();
    if (mode->kind == ModeKind::Banked256) return;
    unsigned height = peek16(bios::charHeight);
    VgaMemory& memory = vga_.memory();
    if (mode->bitPlanes()) {
        for (unsigned line = 0; line < height; ++line) {
            uint32_t from = lineOffset(*mode, fromRow * height + line);
            uint32_t to = lineOffset(*mode, toRow * height + line);
            memory.copyPlanes(from + left, to + left, right - left + 1u, planesOf(*mode));
        }
        return;
    }
    unsigned width = mode->pixelWidth();
    uint32_t base = linear(mode->segment, 0);
    for (unsigned line = 0; line < height; ++line) {
        uint32_t from = base + (fromRow * height + line) * width;
        uint32_t to = base + (toRow * height + line) * width;
        memory.copy(from + left * cellWidth, to + left * cellWidth,
                    (right - left + 1u) * cellWidth);
    }
}

void VideoBios::fillGraphicsRow(uint8_t row, uint8_t left, uint8_t right, uint8_t colour) {
    const VideoMode* mode = currentMode();
    if (mode->kind == ModeKind::Banked256) return;
    unsigned height = peek16(bios::charHeight);
    VgaMemory& memory = vga_.memory();
    if (mode->bitPlanes()) {
        uint32_t values = 0;
        for (unsigned p = 0; p < 4; ++p)
            if ((colour >> p) & 1) values |= 0xFFu << (8 * p);
        for (unsigned y = row * height; y < (row + 1u) * height; ++y)
            memory.fillPlanes(lineOffset(*mode, y) + left, right - left + 1u, planesOf(*mode),
                              values);
        return;
    }
    unsigned width = mode->pixelWidth();
    uint32_t base = linear(mode->segment, 0);
    for (unsigned y = row * height; y < (row + 1u) * height; ++y)
        memory.fill(base + y * width + left * cellWidth, (right - left + 1u) * cellWidth, colour,
                    colour);
}

} // namespace vpc
