// BINDCHK.EXE: the machine interface's check on a real PC.
#include "platform/realdos/start.h"
#include "tests/bindcheck/binding_check.h"

extern "C" [[noreturn]] void vpc_dos_start(uint32_t psp, uint32_t stackTop) {
    realdos::pspSegment = uint16_t(psp);
    realdos::stackTop = uint16_t(stackTop);
    bindcheck::RunBindingCheck();
}
