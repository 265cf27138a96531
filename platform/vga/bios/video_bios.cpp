#include "platform/vga/bios/video_bios.h"

#include "platform/bios/bios_data_area.h"
#include "platform/core/machine.h"
#include "platform/core/timing.h"
#include "platform/vga/bios/video_rom.h"
#include "platform/vga/vga_adapter.h"

#include <cstdio>
#include <cstring>

namespace vpc {

namespace {
constexpr uint8_t romBlocks = video_rom::size / 512;
constexpr uint8_t retfOpcode = 0xCB; // the option ROM's init entry returns at once
constexpr uint8_t iretOpcode = 0xCF;
} // namespace

VideoBios::VideoBios(VgaAdapter& vga) : vga_(vga) {
    installDefaultFunctions();
    for (const VideoMode& mode : standardVgaModes())
        addMode(mode);
}

VideoBios::~VideoBios() = default;

Machine& VideoBios::machine() {
    return vga_.machine();
}

void VideoBios::installDefaultFunctions() {
    auto bind = [this](void (VideoBios::*service)(pc::Registers&)) {
        return [this, service](pc::Registers& r) { (this->*service)(r); };
    };
    setFunction(0x00, bind(&VideoBios::setModeService));
    setFunction(0x01, bind(&VideoBios::setCursorShapeService));
    setFunction(0x02, bind(&VideoBios::setCursorPositionService));
    setFunction(0x03, bind(&VideoBios::getCursorService));
    setFunction(0x05, bind(&VideoBios::selectPageService));
    setFunction(0x06, bind(&VideoBios::scrollUpService));
    setFunction(0x07, bind(&VideoBios::scrollDownService));
    setFunction(0x08, bind(&VideoBios::readCellService));
    setFunction(0x09, bind(&VideoBios::writeCharAttributeService));
    setFunction(0x0A, bind(&VideoBios::writeCharService));
    setFunction(0x0E, bind(&VideoBios::teletypeService));
    setFunction(0x0F, bind(&VideoBios::getModeService));
    setFunction(0x10, bind(&VideoBios::paletteService));
    setFunction(0x11, bind(&VideoBios::fontService));
    setFunction(0x12, bind(&VideoBios::alternateSelectService));
    setFunction(0x13, bind(&VideoBios::writeStringService));
    setFunction(0x1A, bind(&VideoBios::displayCombinationService));
    setFunction(0x1B, bind(&VideoBios::functionalityService));
}

void VideoBios::setFunction(uint8_t ah, Function function) {
    functions_[ah] = std::move(function);
}

void VideoBios::addMode(const VideoMode& mode) {
    for (VideoMode& known : modes_)
        if (known.number == mode.number) {
            known = mode;
            return;
        }
    modes_.push_back(mode);
}

void VideoBios::replaceModes(std::span<const VideoMode> modes) {
    modes_.assign(modes.begin(), modes.end());
}

const VideoMode* VideoBios::findMode(uint8_t number) const {
    for (const VideoMode& mode : modes_)
        if (mode.number == number) return &mode;
    return nullptr;
}

const VideoMode* VideoBios::currentMode() const {
    return findMode(vga_.machine().memory.backing()[bios::videoMode]);
}

std::string VideoBios::modeName() const {
    char name[16];
    std::snprintf(name, sizeof name, "mode %02Xh",
                  vga_.machine().memory.backing()[bios::videoMode]);
    return name;
}

std::string VideoBios::describeMode() const {
    const VideoMode* mode = currentMode();
    char size[48];
    if (mode && mode->text()) {
        std::snprintf(size, sizeof size, "%u x %u text", mode->columns, mode->rows);
    } else {
        PictureLayout layout = layoutOf(vga_.registers());
        unsigned colours = mode ? mode->colours : 0;
        if (colours)
            std::snprintf(size, sizeof size, "%d x %d, %u colours", layout.width, layout.height,
                          colours);
        else
            std::snprintf(size, sizeof size, "%d x %d", layout.width, layout.height);
    }
    return modeName() + ", " + size;
}

void VideoBios::service(pc::Registers& r) {
    machine().clock.advance(timing::biosServiceNs);
    if (const Function& function = functions_[r.ah()]) function(r);
}

void VideoBios::install() {
    writeRomImage();
    Machine& m = machine();
    m.memory.mapRom(video_rom::base, video_rom::size, timing::romByteNs);
    pc::FarPointer entry{video_rom::segment, video_rom::int10Offset};
    m.routines.install(entry, [this](pc::Registers& r) { service(r); });
    m.setVector(0x10, entry);
    // Graphics characters 80h-FFh of the CGA modes come from the upper half of the 8x8 set.
    pc::FarPointer upper = font8x8();
    upper.offset = uint16_t(upper.offset + 128 * 8);
    m.setVector(0x1F, upper);
    m.setVector(0x43, font8x8());
}

// An option ROM as the POST looks for it: signature, size, init entry, then the name; the
// bytes add up to 0 modulo 256.
void VideoBios::writeRomImage() {
    uint8_t* rom = machine().memory.writableBacking(video_rom::base, video_rom::size);
    std::memset(rom, 0, video_rom::size);
    rom[video_rom::signatureOffset] = 0x55;
    rom[video_rom::signatureOffset + 1] = 0xAA;
    rom[video_rom::signatureOffset + 2] = romBlocks;
    rom[video_rom::initEntryOffset] = retfOpcode;
    std::memcpy(rom + video_rom::nameOffset, video_rom::name, std::strlen(video_rom::name));
    rom[video_rom::int10Offset] = iretOpcode;
    writeStaticFunctionalityTable();
    writeRomFonts();
    writeRomExtras(rom);
    uint8_t sum = 0;
    for (uint32_t i = 0; i + 1 < video_rom::size; ++i)
        sum = uint8_t(sum + rom[i]);
    rom[video_rom::size - 1] = uint8_t(-sum);
}

void VideoBios::powerOnSelfTest() {
    poke8(bios::egaMisc, bios::egaMiscDefault);
    poke8(bios::egaSwitches, bios::egaSwitchesDefault);
    poke8(bios::vgaFlags, bios::vgaFlagsDefault);
    setMode(0x03, true);
}

uint8_t VideoBios::peek8(uint32_t address) {
    return machine().memory.read8(address);
}
uint16_t VideoBios::peek16(uint32_t address) {
    return machine().memory.read16(address);
}
void VideoBios::poke8(uint32_t address, uint8_t value) {
    machine().memory.write8(address, value);
}
void VideoBios::poke16(uint32_t address, uint16_t value) {
    machine().memory.write16(address, value);
}

} // namespace vpc
