#include "platform/vga/chips/vesa_bios.h"

#include "platform/vga/chips/chip_sets.h"

#include "platform/bios/bios_data_area.h"
#include "platform/core/machine.h"
#include "platform/vga/bios/video_rom.h"

#include <cstdio>
#include <cstring>

namespace vpc {

namespace {

constexpr uint16_t succeeded = 0x004F;
constexpr uint16_t failed = 0x014F;
constexpr uint16_t notSupported = 0x0100;
constexpr uint16_t version = 0x0102;
constexpr uint16_t windowKb = 64;
constexpr uint16_t keepMemoryBit = 0x8000;
constexpr uint16_t endOfList = 0xFFFF;
constexpr char oemString[] = "Virtual PC VESA VGA";
constexpr uint8_t retfOpcode = 0xCB;

// The controller information block, field by field.
namespace controller {
constexpr uint16_t signature = 0x00;
constexpr uint16_t version = 0x04;
constexpr uint16_t oemString = 0x06;
constexpr uint16_t capabilities = 0x0A;
constexpr uint16_t modeList = 0x0E;
constexpr uint16_t totalMemory = 0x12; // in 64 KB blocks
constexpr uint16_t size = 256;
} // namespace controller

// The mode information block.
namespace info {
constexpr uint16_t attributes = 0x00;
constexpr uint16_t windowAAttributes = 0x02;
constexpr uint16_t windowBAttributes = 0x03;
constexpr uint16_t granularity = 0x04;
constexpr uint16_t windowSize = 0x06;
constexpr uint16_t windowASegment = 0x08;
constexpr uint16_t windowBSegment = 0x0A;
constexpr uint16_t windowFunction = 0x0C;
constexpr uint16_t bytesPerLine = 0x10;
constexpr uint16_t width = 0x12;
constexpr uint16_t height = 0x14;
constexpr uint16_t charWidth = 0x16;
constexpr uint16_t charHeight = 0x17;
constexpr uint16_t planes = 0x18;
constexpr uint16_t bitsPerPixel = 0x19;
constexpr uint16_t banks = 0x1A;
constexpr uint16_t memoryModel = 0x1B;
constexpr uint16_t bankSize = 0x1C;
constexpr uint16_t imagePages = 0x1D;
constexpr uint16_t reserved = 0x1E;
constexpr uint16_t size = 256;

// Supported, with the optional fields, colour, graphics; no BIOS text output.
constexpr uint16_t modeAttributes = 0x001B;
constexpr uint8_t windowReadWrite = 0x07; // exists, readable, writable
constexpr uint8_t packedPixel = 0x04;
} // namespace info

} // namespace

std::unique_ptr<VideoBios> VesaVga::makeBios() {
    return std::make_unique<VesaBios>(*this, answers_);
}

VesaBios::VesaBios(VesaVga& vga, const VesaBiosAnswers& answers)
    : SuperVgaBios(vga, internalMode, {}), chip_(vga), answers_(answers) {
    setFunction(0x4F, [this](pc::Registers& r) { vesaService(r); });
    machine().routines.install({video_rom::segment, windowFunctionOffset},
                               [this](pc::Registers& r) { windowControl(r); });
}

std::string VesaBios::modeName() const {
    if (vesaMode_ == 0) return VideoBios::modeName();
    char name[24];
    std::snprintf(name, sizeof name, "VESA mode %03Xh", vesaMode_);
    return name;
}

void VesaBios::writeRomExtras(uint8_t* rom) {
    rom[windowFunctionOffset] = retfOpcode;
    std::memcpy(rom + oemStringOffset, oemString, sizeof oemString);
    const VesaModeList& modes = answers_.modeList;
    std::memcpy(rom + modeListOffset, modes.data(), sizeof modes);
    std::memcpy(rom + modeListOffset + sizeof modes, &endOfList, sizeof endOfList);
}

// Any mode set puts the window back at the start of display memory.
void VesaBios::programChipRegisters(const VideoMode& mode) {
    if (mode.number != internalMode) vesaMode_ = 0;
    windowPosition_ = 0;
    chip_.setWindow(0);
}

void VesaBios::vesaService(pc::Registers& r) {
    switch (r.al()) {
    case 0x00:
        controllerInformation(r);
        break;
    case 0x01:
        modeInformation(r);
        break;
    case 0x02:
        setVesaMode(r);
        break;
    case 0x03:
        currentVesaMode(r);
        break;
    case 0x05:
        windowControl(r);
        break;
    default:
        r.ax = notSupported;
        break;
    }
}

void VesaBios::controllerInformation(pc::Registers& r) {
    uint32_t block = linear(r.es, r.di);
    for (uint16_t i = 0; i < controller::size; ++i)
        poke8(block + i, 0);
    const char signature[] = "VESA";
    for (uint16_t i = 0; i < 4; ++i)
        poke8(block + controller::signature + i, uint8_t(signature[i]));
    poke16(block + controller::version, version);
    poke16(block + controller::oemString, oemStringOffset);
    poke16(block + controller::oemString + 2, video_rom::segment);
    poke16(block + controller::capabilities, 0); // a DAC of 6 bits only
    poke16(block + controller::modeList, modeListOffset);
    poke16(block + controller::modeList + 2, video_rom::segment);
    poke16(block + controller::totalMemory, uint16_t(VesaVga::memoryBytes / SuperVga::bankBytes));
    r.ax = succeeded;
}

void VesaBios::modeInformation(pc::Registers& r) {
    if ((r.cx & 0x1FF) != mode640x480x256) {
        r.ax = failed;
        return;
    }
    uint32_t block = linear(r.es, r.di);
    for (uint16_t i = 0; i < info::size; ++i)
        poke8(block + i, 0);
    poke16(block + info::attributes, info::modeAttributes);
    poke8(block + info::windowAAttributes, info::windowReadWrite);
    poke8(block + info::windowBAttributes, 0);
    poke16(block + info::granularity, uint16_t(answers_.granularityKb));
    poke16(block + info::windowSize, windowKb);
    poke16(block + info::windowASegment, 0xA000);
    poke16(block + info::windowBSegment, 0);
    if (answers_.windowFunction) {
        poke16(block + info::windowFunction, windowFunctionOffset);
        poke16(block + info::windowFunction + 2, video_rom::segment);
    }
    poke16(block + info::bytesPerLine, 640);
    poke16(block + info::width, 640);
    poke16(block + info::height, 480);
    poke8(block + info::charWidth, 8);
    poke8(block + info::charHeight, 16);
    poke8(block + info::planes, 1);
    poke8(block + info::bitsPerPixel, 8);
    poke8(block + info::banks, 1);
    poke8(block + info::memoryModel, info::packedPixel);
    poke8(block + info::bankSize, 0);
    poke8(block + info::imagePages, uint8_t(VesaVga::memoryBytes / (640 * 480) - 1));
    poke8(block + info::reserved, 1);
    r.ax = succeeded;
}

// BX bit 15 keeps display memory; below 100h the VGA's own modes.
void VesaBios::setVesaMode(pc::Registers& r) {
    uint16_t mode = uint16_t(r.bx & 0x7FFF);
    bool clear = (r.bx & keepMemoryBit) == 0;
    bool done = false;
    if (mode == mode640x480x256) {
        done = setMode(internalMode, clear);
        if (done) vesaMode_ = mode640x480x256;
    } else if (mode < 0x100) {
        done = setMode(uint8_t(mode & 0x7F), clear);
    }
    r.ax = done ? succeeded : failed;
}

void VesaBios::currentVesaMode(pc::Registers& r) {
    r.bx = vesaMode_ ? vesaMode_ : peek8(bios::videoMode);
    r.ax = succeeded;
}

// BH = 0: set window BL to position DX (granularity units); BH = 1: DX = its position.
// Only window A exists.
void VesaBios::windowControl(pc::Registers& r) {
    if (r.bl() != 0 || r.bh() > 1) {
        r.ax = failed;
        return;
    }
    if (r.bh() == 1) {
        r.dx = windowPosition_;
        r.ax = succeeded;
        return;
    }
    uint32_t offset = uint32_t(r.dx) * answers_.granularityKb * 1024;
    if (offset >= VesaVga::memoryBytes) {
        r.ax = failed;
        return;
    }
    windowPosition_ = r.dx;
    chip_.setWindow(offset);
    r.ax = succeeded;
}

std::unique_ptr<DisplayAdapter> makeVesaAdapter(const FontSets& fonts,
                                                const VesaBiosAnswers& answers) {
    return std::make_unique<VesaVga>(fonts, answers);
}

} // namespace vpc
