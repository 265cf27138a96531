// The system BIOS: what POST leaves behind (vectors, the data area at 0040h, the ROM at
// F000h) and its services: the timer interrupt (INT 08h, passing each tick on to INT 1Ch),
// the equipment and memory size (INT 11h, 12h), the keyboard (INT 16h) and the clock
// (INT 1Ah).
//
// Build it first on a fresh machine: it points every vector at its default IRET, so option
// ROMs such as the video BIOS and DOS install their own vectors afterwards.
#pragma once

#include "platform/core/machine.h"

#include <cstdint>
#include <optional>

namespace vpc {

class SystemBios {
  public:
    // `powerOnHundredths` is the time of day at virtual time 0, in hundredths of a second
    // since midnight; a value of a day or more is taken modulo a day.
    SystemBios(Machine& machine, uint32_t powerOnHundredths);
    SystemBios(const SystemBios&) = delete;
    SystemBios& operator=(const SystemBios&) = delete;

    // What the keyboard interrupt does with a key: stores the word (scan code << 8 |
    // character, in the enhanced keyboard's form) at the tail of the buffer. False when the
    // buffer is full and the key is lost, as the real BIOS beeps and drops it.
    bool pressKey(uint16_t word);

    // The shift state bytes the keyboard interrupt keeps at 0040:0017 and 0040:0018.
    void setShiftFlags(uint8_t flags, uint8_t held);

    // The tick count at 0040:006C.
    uint32_t tickCount();

    // What the BIOS keeps beyond its data area, for a snapshot (see StateIo).
    void transferState(StateIo& io) { io.field(ticksSincePowerOn_); }

    Machine& machine() { return machine_; }

    // Where the vectors of everything the BIOS does not serve point: a bare IRET.
    static constexpr pc::FarPointer defaultHandler{0xF000, 0xFF53};
    // The BIOS's entry points (the addresses the PC's ROM has always used).
    static constexpr pc::FarPointer timerEntry{0xF000, 0xFEA5};
    static constexpr pc::FarPointer keyboardIrqEntry{0xF000, 0xE987};
    static constexpr pc::FarPointer equipmentEntry{0xF000, 0xF84D};
    static constexpr pc::FarPointer memorySizeEntry{0xF000, 0xF841};
    static constexpr pc::FarPointer keyboardEntry{0xF000, 0xE82E};
    static constexpr pc::FarPointer clockEntry{0xF000, 0xFE6E};

  private:
    void pointAllVectorsAtDefault();
    void fillDataArea();
    void writeRom();
    void installServices();

    // timer.cpp
    void startTimer();
    void onTimerTick();
    void timerInterrupt(pc::Registers& r);

    // clock_bios.cpp
    void clockService(pc::Registers& r);
    void readRealTimeClock(pc::Registers& r);

    // keyboard_bios.cpp
    void keyboardService(pc::Registers& r);
    uint16_t waitForKey(bool standardOnly);
    std::optional<uint16_t> nextKey(bool standardOnly, bool remove);
    uint16_t extendedShiftFlags();

    Machine& machine_;
    uint32_t powerOnHundredths_;
    uint64_t ticksSincePowerOn_ = 0;
    VirtualClock::TimerId tickTimer_ = 0;
};

} // namespace vpc
