// What the start code found, for the machine interface on a real PC under DOS.
#pragma once

#include <stdint.h>

namespace realdos {

extern uint16_t pspSegment;
extern uint16_t stackTop; // the stack's top, as an offset in the data segment

} // namespace realdos
