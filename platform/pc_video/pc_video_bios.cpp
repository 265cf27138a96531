// INT 10h of the system ROM: installation, POST, the function table, the mode set and query,
// and the CGA's colour palette.
#include "platform/pc_video/pc_video_bios.h"

#include "platform/bios/bios_data_area.h"
#include "platform/core/machine.h"
#include "platform/core/timing.h"
#include "platform/pc_video/crt_adapter.h"

#include <cstring>

namespace vpc {

namespace {
constexpr uint8_t iretOpcode = 0xCF;
constexpr uint8_t screenOn = 0x08; // mode control bit 3
constexpr uint16_t colourSelectPort = 0x3D9;
constexpr uint16_t equipmentVideoMask = 0x0030;
constexpr uint16_t blankCell = 0x0720;
} // namespace

PcVideoBios::PcVideoBios(CrtAdapter& card) : card_(card) {}

Machine& PcVideoBios::machine() {
    return card_.machine();
}

uint8_t PcVideoBios::peek8(uint32_t address) {
    return machine().memory.backing()[address & 0xFFFFF];
}
uint16_t PcVideoBios::peek16(uint32_t address) {
    return uint16_t(peek8(address) | peek8(address + 1) << 8);
}
void PcVideoBios::poke8(uint32_t address, uint8_t value) {
    *machine().memory.writableBacking(address & 0xFFFFF, 1) = value;
}
void PcVideoBios::poke16(uint32_t address, uint16_t value) {
    poke8(address, uint8_t(value));
    poke8(address + 1, uint8_t(value >> 8));
}

uint8_t& PcVideoBios::videoByte(uint32_t address) {
    std::span<uint8_t> memory = card_.memory();
    return memory[address & (memory.size() - 1)];
}

void PcVideoBios::writeCrtc(uint8_t index, uint8_t value) {
    card_.out8(card_.crtcIndexPort(), index);
    card_.out8(uint16_t(card_.crtcIndexPort() + 1), value);
}

void PcVideoBios::install() {
    AddressSpace& memory = machine().memory;
    auto linear = [](pc::FarPointer p) { return (uint32_t(p.segment) << 4) + p.offset; };
    const auto& glyphs = card_.fonts().glyphs8x8;
    std::memcpy(memory.writableBacking(linear(lowerGlyphs), 128 * 8), glyphs.data(), 128 * 8);
    std::memcpy(memory.writableBacking(linear(upperGlyphs), 128 * 8), glyphs.data() + 128 * 8,
                128 * 8);
    *memory.writableBacking(linear(entry), 1) = iretOpcode;
    machine().routines.install(entry, [this](pc::Registers& r) { service(r); });
    machine().setVector(0x10, entry);
    machine().setVector(0x1F, upperGlyphs);
}

void PcVideoBios::powerOnSelfTest() {
    uint16_t equipment = peek16(bios::equipment);
    poke16(bios::equipment,
           uint16_t((equipment & ~equipmentVideoMask) | card_.equipmentVideoBits()));
    setMode(card_.biosModes().front().number);
}

void PcVideoBios::service(pc::Registers& r) {
    machine().clock.advance(timing::biosServiceNs);
    switch (r.ah()) {
    case 0x00:
        setModeService(r);
        break;
    case 0x01:
        setCursorShapeService(r);
        break;
    case 0x02:
        setCursorPositionService(r);
        break;
    case 0x03:
        getCursorService(r);
        break;
    case 0x05:
        selectPageService(r);
        break;
    case 0x06:
        scrollUpService(r);
        break;
    case 0x07:
        scrollDownService(r);
        break;
    case 0x08:
        readCellService(r);
        break;
    case 0x09:
        writeCharAttributeService(r);
        break;
    case 0x0A:
        writeCharService(r);
        break;
    case 0x0B:
        colourPaletteService(r);
        break;
    case 0x0C:
        writePixelService(r);
        break;
    case 0x0D:
        readPixelService(r);
        break;
    case 0x0E:
        teletypeService(r);
        break;
    case 0x0F:
        getModeService(r);
        break;
    case 0x13:
        writeStringService(r);
        break;
    default:
        break; // not a function of this ROM
    }
}

const PcVideoMode* PcVideoBios::currentMode() {
    uint8_t number = peek8(bios::videoMode);
    for (const PcVideoMode& mode : card_.biosModes())
        if (mode.number == number) return &mode;
    return nullptr;
}

// The screen is off while the 6845 is loaded; display memory is cleared (blanks in light
// grey on black, or all pixels off).
bool PcVideoBios::setMode(uint8_t number) {
    const PcVideoMode* mode = nullptr;
    for (const PcVideoMode& known : card_.biosModes())
        if (known.number == number) mode = &known;
    if (!mode) return false;
    card_.out8(card_.modeControlPort(), uint8_t(mode->modeControl & ~screenOn));
    for (uint8_t i = 0; i < mode->crtc.size(); ++i)
        writeCrtc(i, mode->crtc[i]);
    if (card_.crtcIndexPort() == 0x3D4) card_.out8(colourSelectPort, mode->colourSelect);
    std::span<uint8_t> memory = card_.memory();
    for (std::size_t i = 0; i < memory.size(); i += 2) {
        uint16_t fill = mode->graphics ? 0 : blankCell;
        memory[i] = uint8_t(fill);
        memory[i + 1] = uint8_t(fill >> 8);
    }
    card_.out8(card_.modeControlPort(), mode->modeControl);
    // The rows and character height (0484h, 0485h) are kept as the EGA's BIOS keeps them,
    // so that programs reading them find this screen too.
    recordMode({mode->number, mode->columns, mode->rows, mode->charHeight, mode->pageSize,
                mode->cursorShape, card_.crtcIndexPort(), mode->modeControl, mode->colourSelect});
    programCursorShape(mode->cursorShape);
    programCursorLocation();
    card_.countModeSet();
    return true;
}

void PcVideoBios::setModeService(pc::Registers& r) {
    setMode(uint8_t(r.al() & 0x7F));
}

void PcVideoBios::getModeService(pc::Registers& r) {
    r.setAl(peek8(bios::videoMode));
    r.setAh(uint8_t(peek16(bios::columns)));
    r.setBh(peek8(bios::activePage));
}

// BH = 0: BL is the background and border colour (the foreground in 640 x 200); BH = 1:
// BL bit 0 picks the 320 x 200 palette. Only the CGA has the register.
void PcVideoBios::colourPaletteService(pc::Registers& r) {
    if (card_.crtcIndexPort() != 0x3D4) return;
    uint8_t select = peek8(bios::colourSelect);
    if (r.bh() == 0)
        select = uint8_t((select & 0xE0) | (r.bl() & 0x1F));
    else if (r.bh() == 1)
        select = uint8_t((select & 0xDF) | ((r.bl() & 1) << 5));
    else
        return;
    poke8(bios::colourSelect, select);
    card_.out8(colourSelectPort, select);
}

} // namespace vpc
