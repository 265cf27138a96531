// The show built a second time with its reals in software (namespace demo_soft), reached
// from tests and benchmarks beside the default build: its start-up, its frame step and the
// bytes of its tables.
#pragma once

#include <stddef.h>
#include <stdint.h>

namespace soft_reals {

// The program's start-up and the show's, from fresh counters and zeroed star tables.
void StartShow(double seed);
void StepFrame();
void BuildOrbitTables();

// The real helpers on an extended real's bits.
struct Bits {
    uint64_t significand;
    uint16_t signExponent;
};
Bits Sine(Bits radians);
Bits Cosine(Bits radians);

// The tables' bytes, laid out as the default build's are.
const void* StarTableBytes(size_t& size);
const void* StarPoolBytes(size_t& size);
const int16_t* SineTable();
const int16_t* CosineTable();

} // namespace soft_reals
