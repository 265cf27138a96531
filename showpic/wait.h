// Holding the picture on the screen: for a key, for no time, or for a number of seconds
// counted in timer ticks, which a key may cut short.
#pragma once

#include "platform/pc.h"

#include <stdint.h>

namespace showpic {

constexpr uint16_t ticksPerSecond = 18; // the PC timer ticks about 18.2 times a second

// Ticks still to wait, shared with `TickHandler`, which runs on the same processor: every
// access is one 16-bit access to memory, never kept in a register across the wait loop.
extern volatile uint16_t tickCount;

// What vector 1Ch held before `TimedWait` replaced it.
extern pc::FarPointer savedTickVector;

// By `waitSeconds`: -1 reads a key (its character becomes `exitCode`), 0 does not wait,
// anything else is a `TimedWait`.
void HoldPicture();

// Waits `waitSeconds` x 18 ticks with `TickHandler` on vector 1Ch, then puts the old vector
// back. With `keyEndsWait` a key ends it; the key stays in the keyboard buffer.
void TimedWait();

// The handler on the user timer tick, 1Ch, while `TimedWait` runs.
void TickHandler();

} // namespace showpic
