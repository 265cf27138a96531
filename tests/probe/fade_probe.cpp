// The viewer with a probe between it and the ports, for comparing a fade half-way: the
// viewer freezes when it starts loading the DAC for the given time (each load begins
// with entry 0 at the write index port, 3C8h), so the screen holds that step's colours on
// any PC, however fast it runs. The count comes from the build (FADE_PROBE_LOADS).
// Freestanding: built into the hosted probe and into the DOS one alike.
#include "platform/pc.h"

#ifndef FADE_PROBE_LOADS
#error "FADE_PROBE_LOADS must give the DAC load to stop at"
#endif

extern "C" void __real__ZN2pc4out8Eth(uint16_t port, uint8_t value);

namespace {
constexpr uint16_t dacWriteIndexPort = 0x3C8;
uint16_t loads = 0;
} // namespace

extern "C" void __wrap__ZN2pc4out8Eth(uint16_t port, uint8_t value) {
    if (port == dacWriteIndexPort && value == 0 && ++loads == FADE_PROBE_LOADS) {
        for (;;)
            pc::idle();
    }
    __real__ZN2pc4out8Eth(port, value);
}
