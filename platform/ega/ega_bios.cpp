#include "platform/ega/ega_bios.h"

#include "platform/bios/bios_data_area.h"
#include "platform/core/machine.h"
#include "platform/ega/ega_adapter.h"
#include "platform/vga/bios/video_rom.h"

#include <array>
#include <cstring>

namespace vpc {

namespace {

constexpr char romName[] = "IBM EGA Compatible BIOS";
constexpr uint8_t blinkBit = 0x08;

constexpr std::array<uint8_t, 20> egaAttributes(uint8_t modeControl) {
    return {0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x14,        0x07, 0x38, 0x39,
            0x3A, 0x3B, 0x3C, 0x3D, 0x3E, 0x3F, modeControl, 0x00, 0x0F, 0x00};
}

// 80 x 25 in 8 x 14 cells: 640 x 350 at 60 Hz from the 16 MHz clock, odd/even at B800h.
constexpr ModeRegisters text80x25 = {
    0xA7,
    {0x01, 0x03, 0x00, 0x03},
    {0x5B, 0x4F, 0x53, 0x37, 0x51, 0x5B, 0x6C, 0x1F, 0x00, 0x0D, 0x0B, 0x0C, 0x00,
     0x00, 0x00, 0x00, 0x5E, 0x2B, 0x5D, 0x28, 0x0F, 0x5E, 0x0A, 0xA3, 0xFF},
    {0x00, 0x00, 0x00, 0x00, 0x00, 0x10, 0x0E, 0x00, 0xFF},
    egaAttributes(0x08),
};

// 640 x 350 in 16 colours: four planes at A000h, 80 bytes a line.
constexpr ModeRegisters graphics640x350x16 = {
    0xA7,
    {0x01, 0x0F, 0x00, 0x06},
    {0x5B, 0x4F, 0x53, 0x37, 0x52, 0x00, 0x6C, 0x1F, 0x00, 0x00, 0x00, 0x00, 0x00,
     0x00, 0x00, 0x00, 0x5E, 0x2B, 0x5D, 0x28, 0x0F, 0x5F, 0x0A, 0xE3, 0xFF},
    {0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x05, 0x0F, 0xFF},
    egaAttributes(0x01),
};

constexpr std::array<VideoMode, 2> egaModes = {{
    {0x03, ModeKind::Text, 80, 25, 14, 0xB800, 0x1000, 8, 16, 1, 0x29, 0x30, DefaultPalette::Ega64,
     &text80x25},
    {0x10, ModeKind::Planar16, 80, 25, 14, 0xA000, 0x8000, 2, 16, 1, 0x29, 0x30,
     DefaultPalette::Ega64, &graphics640x350x16},
}};

} // namespace

EgaBios::EgaBios(EgaAdapter& ega) : VideoBios(ega) {
    replaceModes(egaModes);
    setFunction(0x10, [this](pc::Registers& r) { egaPaletteService(r); });
    setFunction(0x12, [this](pc::Registers& r) { egaAlternateSelectService(r); });
    setFunction(0x1A, nullptr);
    setFunction(0x1B, nullptr);
}

// 256 KB (bits 6-5 of 0487h), the switch setting of an enhanced colour display; the VGA's
// flags byte stays 0.
void EgaBios::powerOnSelfTest() {
    poke8(bios::egaMisc, bios::egaMiscDefault);
    poke8(bios::egaSwitches, bios::egaSwitchesDefault);
    setMode(0x03, true);
}

void EgaBios::writeRomExtras(uint8_t* rom) {
    std::memset(rom + video_rom::nameOffset, 0, std::strlen(video_rom::name));
    std::memcpy(rom + video_rom::nameOffset, romName, sizeof romName - 1);
}

// The attribute registers cannot be read back, so the blink switch starts from the value
// the mode set wrote.
void EgaBios::egaPaletteService(pc::Registers& r) {
    switch (r.al()) {
    case 0x00:
        if (r.bl() <= AttributeController::Overscan) writeAttribute(r.bl(), r.bh());
        break;
    case 0x01:
    case 0x02:
        paletteService(r);
        break;
    case 0x03: {
        const VideoMode* mode = currentMode();
        if (!mode) break;
        uint8_t control = mode->registers->attribute[AttributeController::ModeControl];
        writeAttribute(AttributeController::ModeControl,
                       uint8_t(r.bl() ? control | blinkBit : control & ~blinkBit));
        uint8_t cga = peek8(bios::modeControl);
        poke8(bios::modeControl, uint8_t(r.bl() ? cga | 0x20 : cga & ~0x20));
        break;
    }
    default:
        break; // the DAC functions: there is no DAC
    }
}

void EgaBios::egaAlternateSelectService(pc::Registers& r) {
    if (r.bl() == 0x10) alternateSelectService(r);
}

} // namespace vpc
