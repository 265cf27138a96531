// DEMO.EXE: the show on a real PC, from the start code to the show's own end.
#include "demo/show/show.h"
#include "platform/realdos/start.h"

extern "C" [[noreturn]] void vpc_dos_start(uint32_t psp, uint32_t stackTop) {
    realdos::pspSegment = uint16_t(psp);
    realdos::stackTop = uint16_t(stackTop);
    demo::RunDemo(); // ends through DOS
    for (;;) {
    }
}
