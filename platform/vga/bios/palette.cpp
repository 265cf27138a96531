// AH=10h: the attribute controller's palette and the DAC; and the default palettes a mode
// set loads.
#include "platform/bios/bios_data_area.h"
#include "platform/core/machine.h"
#include "platform/vga/bios/video_bios.h"
#include "platform/vga/vga_adapter.h"

namespace vpc {

namespace {

constexpr uint8_t paletteRegisters = 16;
constexpr uint8_t displayOn = 0x20; // attribute index bit 5: the palette back to the display

// The EGA's 64 colours: bits 2-0 primary red, green, blue (2/3), bits 5-3 secondary (1/3).
DacColour egaColour(uint8_t index) {
    auto level = [index](unsigned primary, unsigned secondary) {
        return uint8_t(((index >> primary) & 1) * 42 + ((index >> secondary) & 1) * 21);
    };
    return DacColour{level(2, 5), level(1, 4), level(0, 3)};
}

// The 200-line modes' 64 colours: the CGA's 16 (red, green, blue in bits 2-0, intensity in
// bit 4), dark yellow made brown as the CGA monitor shows it.
DacColour cgaColour(uint8_t index) {
    uint8_t intensity = (index & 0x10) ? 21 : 0;
    auto level = [&](unsigned bit) { return uint8_t(((index >> bit) & 1) * 42 + intensity); };
    DacColour c{level(2), level(1), level(0)};
    if ((index & 0x17) == 0x06) c.green = 21;
    return c;
}

// The 24 hues of one ring of the default 256-colour palette: from blue round through
// magenta, red, yellow, green and cyan, each as a mix of a low level a and the full M.
std::array<DacColour, 24> hueRing(const std::array<uint8_t, 5>& levels) {
    uint8_t a = levels[0], b = levels[1], c = levels[2], d = levels[3], M = levels[4];
    return {{{a, a, M}, {b, a, M}, {c, a, M}, {d, a, M}, {M, a, M}, {M, a, d},
             {M, a, c}, {M, a, b}, {M, a, a}, {M, b, a}, {M, c, a}, {M, d, a},
             {M, M, a}, {d, M, a}, {c, M, a}, {b, M, a}, {a, M, a}, {a, M, b},
             {a, M, c}, {a, M, d}, {a, M, M}, {a, d, M}, {a, c, M}, {a, b, M}}};
}

// Three brightnesses, each in three saturations.
constexpr std::array<std::array<uint8_t, 5>, 9> ringLevels = {{
    {0, 16, 31, 47, 63},
    {31, 39, 47, 55, 63},
    {45, 49, 54, 58, 63},
    {0, 7, 14, 21, 28},
    {14, 17, 21, 24, 28},
    {20, 22, 24, 26, 28},
    {0, 4, 8, 12, 16},
    {8, 10, 12, 14, 16},
    {11, 12, 13, 15, 16},
}};

constexpr std::array<uint8_t, 16> greyLevels = {0,  5,  8,  11, 14, 17, 20, 24,
                                                28, 32, 36, 40, 45, 50, 56, 63};

// The 16 colours of the text palette in the EGA layout (what mode 13h's first 16 are).
constexpr std::array<uint8_t, 16> egaDefaultIndices = {
    0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x14, 0x07, 0x38, 0x39, 0x3A, 0x3B, 0x3C, 0x3D, 0x3E, 0x3F};

std::array<DacColour, 256> vgaDefaultColours() {
    std::array<DacColour, 256> colours{}; // 248-255 stay black
    for (unsigned i = 0; i < 16; ++i)
        colours[i] = egaColour(egaDefaultIndices[i]);
    for (unsigned i = 0; i < 16; ++i)
        colours[16 + i] = DacColour{greyLevels[i], greyLevels[i], greyLevels[i]};
    for (unsigned ring = 0; ring < ringLevels.size(); ++ring) {
        std::array<DacColour, 24> hues = hueRing(ringLevels[ring]);
        for (unsigned h = 0; h < hues.size(); ++h)
            colours[32 + ring * 24 + h] = hues[h];
    }
    return colours;
}

} // namespace

void VideoBios::loadDefaultPalette(const VideoMode& mode) {
    if (peek8(bios::vgaFlags) & bios::vgaFlagsNoPaletteLoad) return;
    VgaAdapter& vga = vga_;
    vga.out8(Dac::pixelMaskPort, 0xFF);
    vga.out8(Dac::writeIndexPort, 0);
    if (mode.palette != DefaultPalette::Vga256) {
        for (uint8_t i = 0; i < 64; ++i) {
            DacColour c = mode.palette == DefaultPalette::Ega64 ? egaColour(i) : cgaColour(i);
            vga.out8(Dac::dataPort, c.red);
            vga.out8(Dac::dataPort, c.green);
            vga.out8(Dac::dataPort, c.blue);
        }
        return;
    }
    for (const DacColour& c : vgaDefaultColours()) {
        vga.out8(Dac::dataPort, c.red);
        vga.out8(Dac::dataPort, c.green);
        vga.out8(Dac::dataPort, c.blue);
    }
}

// The palette can be changed only while the display does not read it, so each access
// takes it from the display and gives it back.
void VideoBios::writeAttribute(uint8_t index, uint8_t value) {
    VgaAdapter& vga = vga_;
    vga.in8(vga.registers().general.inputStatus1Port());
    vga.out8(AttributeController::indexDataPort, index);
    vga.out8(AttributeController::indexDataPort, value);
    vga.out8(AttributeController::indexDataPort, displayOn);
}

uint8_t VideoBios::readAttribute(uint8_t index) {
    VgaAdapter& vga = vga_;
    vga.in8(vga.registers().general.inputStatus1Port());
    vga.out8(AttributeController::indexDataPort, index);
    uint8_t value = vga.in8(AttributeController::dataReadPort);
    vga.in8(vga.registers().general.inputStatus1Port());
    vga.out8(AttributeController::indexDataPort, displayOn);
    return value;
}

void VideoBios::setDacBlock(uint16_t first, uint16_t count, uint32_t table) {
    VgaAdapter& vga = vga_;
    vga.out8(Dac::writeIndexPort, uint8_t(first));
    for (uint32_t i = 0; i < uint32_t(count) * 3; ++i)
        vga.out8(Dac::dataPort, peek8(table + i));
}

void VideoBios::readDacBlock(uint16_t first, uint16_t count, uint32_t table) {
    VgaAdapter& vga = vga_;
    vga.out8(Dac::readIndexPort, uint8_t(first));
    for (uint32_t i = 0; i < uint32_t(count) * 3; ++i)
        poke8(table + i, vga.in8(Dac::dataPort));
}

void VideoBios::paletteService(pc::Registers& r) {
    VgaAdapter& vga = vga_;
    uint32_t table = linear(r.es, r.dx);
    switch (r.al()) {
    case 0x00: // set one palette register
        if (r.bl() <= AttributeController::ColourSelect) writeAttribute(r.bl(), r.bh());
        break;
    case 0x01:
        writeAttribute(AttributeController::Overscan, r.bh());
        break;
    case 0x02: // all 16 palette registers, then the overscan colour
        for (uint8_t i = 0; i < paletteRegisters; ++i)
            writeAttribute(i, peek8(table + i));
        writeAttribute(AttributeController::Overscan, peek8(table + paletteRegisters));
        break;
    case 0x03: { // BL = 0: bit 7 of the attribute is intensity; 1: it blinks
        uint8_t mode = readAttribute(AttributeController::ModeControl);
        bool blink = r.bl() != 0;
        writeAttribute(AttributeController::ModeControl,
                       uint8_t(blink ? mode | 0x08 : mode & ~0x08));
        uint8_t cga = peek8(bios::modeControl);
        poke8(bios::modeControl, uint8_t(blink ? cga | 0x20 : cga & ~0x20));
        break;
    }
    case 0x07:
        if (r.bl() <= AttributeController::ColourSelect) r.setBh(readAttribute(r.bl()));
        break;
    case 0x08:
        r.setBh(readAttribute(AttributeController::Overscan));
        break;
    case 0x09:
        for (uint8_t i = 0; i < paletteRegisters; ++i)
            poke8(table + i, readAttribute(i));
        poke8(table + paletteRegisters, readAttribute(AttributeController::Overscan));
        break;
    case 0x10: // one DAC register: BX index, DH red, CH green, CL blue
        vga.out8(Dac::writeIndexPort, uint8_t(r.bx));
        vga.out8(Dac::dataPort, r.dh());
        vga.out8(Dac::dataPort, r.ch());
        vga.out8(Dac::dataPort, r.cl());
        break;
    case 0x12:
        setDacBlock(r.bx, r.cx, table);
        break;
    case 0x13: { // colour pages: BL = 0 selects 4 x 64 or 16 x 16, BL = 1 the page BH
        uint8_t mode = readAttribute(AttributeController::ModeControl);
        if (r.bl() == 0) {
            writeAttribute(AttributeController::ModeControl,
                           uint8_t((mode & 0x7F) | ((r.bh() & 1) << 7)));
        } else if (r.bl() == 1) {
            uint8_t page = (mode & 0x80) ? uint8_t(r.bh() & 0x0F) : uint8_t((r.bh() & 3) << 2);
            writeAttribute(AttributeController::ColourSelect, page);
        }
        break;
    }
    case 0x15:
        vga.out8(Dac::readIndexPort, uint8_t(r.bx));
        r.setDh(vga.in8(Dac::dataPort));
        r.setCh(vga.in8(Dac::dataPort));
        r.setCl(vga.in8(Dac::dataPort));
        break;
    case 0x17:
        readDacBlock(r.bx, r.cx, table);
        break;
    case 0x18:
        vga.out8(Dac::pixelMaskPort, r.bl());
        break;
    case 0x19:
        r.setBl(vga.in8(Dac::pixelMaskPort));
        break;
    case 0x1A: { // BL = paging mode, BH = current colour page
        uint8_t mode = readAttribute(AttributeController::ModeControl);
        uint8_t select = readAttribute(AttributeController::ColourSelect);
        bool sixteen = (mode & 0x80) != 0;
        r.setBl(sixteen ? 1 : 0);
        r.setBh(sixteen ? uint8_t(select & 0x0F) : uint8_t((select >> 2) & 3));
        break;
    }
    default:
        break;
    }
}

} // namespace vpc
