#include "platform/bios/system_bios.h"

#include "platform/bios/bios_data_area.h"
#include "platform/core/timing.h"

#include <cstring>

namespace vpc {

namespace {

constexpr uint32_t hundredthsPerDay = 24u * 60 * 60 * 100;
constexpr uint16_t conventionalMemoryKb = 640;

// Equipment word: an 80x87 (bit 1) and an 80x25 colour display at power-on (bits 5-4 = 10b);
// no diskette drives, serial ports or printers.
constexpr uint16_t equipmentWord = 0x0022;

constexpr uint32_t romBase = 0xF0000;
constexpr uint32_t romSize = 0x10000;
constexpr uint8_t iretOpcode = 0xCF;
constexpr char romDate[] = "06/15/94"; // at F000:FFF5, where programs look for it
constexpr uint8_t modelAt = 0xFC;      // at F000:FFFE

} // namespace

SystemBios::SystemBios(Machine& machine, uint32_t powerOnHundredths)
    : machine_(machine), powerOnHundredths_(powerOnHundredths % hundredthsPerDay) {
    pointAllVectorsAtDefault();
    fillDataArea();
    writeRom();
    installServices();
    startTimer();
}

void SystemBios::pointAllVectorsAtDefault() {
    for (int n = 0; n < 256; ++n)
        machine_.setVector(uint8_t(n), defaultHandler);
}

void SystemBios::fillDataArea() {
    AddressSpace& m = machine_.memory;
    m.fill(bios::dataSegment, 0, 0, 0x100);
    m.write16(bios::equipment, equipmentWord);
    m.write16(bios::memorySizeKb, conventionalMemoryKb);
    m.write16(bios::keyboardBufferStart, bios::defaultBufferStart);
    m.write16(bios::keyboardBufferEnd, bios::defaultBufferEnd);
    m.write16(bios::keyboardHead, bios::defaultBufferStart);
    m.write16(bios::keyboardTail, bios::defaultBufferStart);
    m.write8(bios::keyboardStatus, bios::enhancedKeyboard);
    // The tick count the real-time clock gives at power-on, floored to whole ticks. A day
    // lasts a little longer in ticks than in hundredths: the last hundredth stays in the day.
    uint64_t ticks = uint64_t(powerOnHundredths_) * timing::pitHz / (timing::pitDivisor * 100);
    if (ticks >= timing::ticksPerDay) ticks = timing::ticksPerDay - 1;
    m.write16(bios::tickCount, uint16_t(ticks));
    m.write16(bios::tickCount + 2, uint16_t(ticks >> 16));
}

// The ROM holds no code the machine runs (the services are built in), only what programs
// may read: the IRET behind the default vector, the release date and the model byte.
void SystemBios::writeRom() {
    uint8_t* rom = machine_.memory.writableBacking(romBase, romSize);
    std::memset(rom, 0xFF, romSize);
    rom[defaultHandler.offset] = iretOpcode;
    std::memcpy(rom + 0xFFF5, romDate, sizeof romDate - 1);
    rom[0xFFFE] = modelAt;
    machine_.memory.mapRom(romBase, romSize);
}

void SystemBios::installServices() {
    RoutineTable& routines = machine_.routines;
    routines.install(timerEntry, [this](pc::Registers& r) { timerInterrupt(r); });
    routines.install(equipmentEntry, [this](pc::Registers& r) {
        machine_.clock.advance(timing::biosServiceNs);
        r.ax = machine_.memory.read16(bios::equipment);
    });
    routines.install(memorySizeEntry, [this](pc::Registers& r) {
        machine_.clock.advance(timing::biosServiceNs);
        r.ax = machine_.memory.read16(bios::memorySizeKb);
    });
    routines.install(keyboardEntry, [this](pc::Registers& r) { keyboardService(r); });
    routines.install(clockEntry, [this](pc::Registers& r) { clockService(r); });
    machine_.setVector(0x08, timerEntry);
    // Keys reach the buffer through pressKey(); the vector only shows where the handler is.
    machine_.setVector(0x09, keyboardIrqEntry);
    machine_.setVector(0x11, equipmentEntry);
    machine_.setVector(0x12, memorySizeEntry);
    machine_.setVector(0x16, keyboardEntry);
    machine_.setVector(0x1A, clockEntry);
}

void SystemBios::setShiftFlags(uint8_t flags, uint8_t held) {
    machine_.memory.write8(bios::shiftFlags, flags);
    machine_.memory.write8(bios::keysHeld, held);
}

uint32_t SystemBios::tickCount() {
    AddressSpace& m = machine_.memory;
    return uint32_t(m.read16(bios::tickCount)) | uint32_t(m.read16(bios::tickCount + 2)) << 16;
}

} // namespace vpc
