// The demo with a probe between it and the machine, for runs that must be the same on any
// PC: the clock answers a fixed time of day (so the show's seed is fixed), and after a
// given number of key polls the show stops, either frozen on its last frame (for a screen
// comparison) or ended at once (for counting frames per second).
//
// The probe is linked in front of pc::interrupt (ld --wrap) and takes its settings from
// the command tail, which the demo itself never reads: "FRAMES F" freezes, "FRAMES E" ends.
// Freestanding: it is built into the hosted probe and into the DOS one alike.
#include "platform/pc.h"

extern "C" void __real__ZN2pc9interruptEhRNS_9RegistersE(uint8_t vector, pc::Registers& r);

namespace {

constexpr uint8_t fixedHour = 12, fixedMinute = 34, fixedSecond = 56, fixedHundredths = 78;

struct Settings {
    bool read = false;
    uint32_t frames = 0;
    bool freeze = true;
};
Settings settings;
uint32_t polls = 0;

void Real(uint8_t vector, pc::Registers& r) {
    __real__ZN2pc9interruptEhRNS_9RegistersE(vector, r);
}

void ReadSettings() {
    settings.read = true;
    pc::Registers r{};
    r.ax = 0x6200;
    Real(0x21, r);
    uint16_t psp = r.bx;
    uint8_t length = pc::read8(psp, 0x80);
    for (uint16_t i = 0; i < length && i < 127; ++i) {
        uint8_t c = pc::read8(psp, uint16_t(0x81 + i));
        if (c >= '0' && c <= '9') settings.frames = settings.frames * 10 + (c - '0');
        if (c == 'E' || c == 'e') settings.freeze = false;
    }
}

[[noreturn]] void Stop() {
    if (settings.freeze) {
        for (;;)
            pc::idle();
    }
    pc::Registers r{};
    r.ax = 0x4C00;
    Real(0x21, r);
    for (;;)
        pc::idle();
}

} // namespace

extern "C" void __wrap__ZN2pc9interruptEhRNS_9RegistersE(uint8_t vector, pc::Registers& r) {
    if (!settings.read) ReadSettings();
    if (vector == 0x21 && r.ah() == 0x2C) {
        r.cx = uint16_t(fixedHour << 8 | fixedMinute);
        r.dx = uint16_t(fixedSecond << 8 | fixedHundredths);
        return;
    }
    if (vector == 0x16 && (r.ah() == 0x01 || r.ah() == 0x11) && ++polls > settings.frames) Stop();
    Real(vector, r);
}
