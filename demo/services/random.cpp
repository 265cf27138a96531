// The time of day and the pseudo-random generator: a 24-bit linear congruential sequence,
// seeded from the bit pattern of a double.
#include "demo/services/layer.h"
#include "demo/services/system.h"
#include "platform/pc.h"

namespace demo {

namespace {

constexpr uint32_t seedMask = 0xFFFFFF;
constexpr uint32_t multiplier = 16598013;
constexpr uint32_t increment = 12820163;
constexpr Real seedRange = 16777216; // 2^24

} // namespace

namespace layer {
uint32_t randomSeed = startSeed;
} // namespace layer

float SecondsSinceMidnight() {
    pc::Registers r{};
    r.ax = 0x2C00;
    pc::interrupt(0x21, r);
    Real hundredths = (Real(r.ch() * 60 + r.cl()) * 60 + r.dh()) * 100 + r.dl();
    return float(hundredths / Real(100));
}

// The seed's middle 16 bits become the XOR of the double's two top words; its low 8 bits
// stay as they were.
void SeedRandom(double value) {
    uint64_t bits = __builtin_bit_cast(uint64_t, value);
    uint32_t mixed = uint32_t((bits >> 32) ^ (bits >> 48)) & 0xFFFF;
    layer::randomSeed = (layer::randomSeed & 0xFF) | mixed << 8;
}

// Exact: a 24-bit integer over 2^24.
float NextRandom() {
    layer::randomSeed = (layer::randomSeed * multiplier + increment) & seedMask;
    return float(Real(layer::randomSeed) / seedRange);
}

} // namespace demo
