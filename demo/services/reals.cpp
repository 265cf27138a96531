// Real-number helpers on the x87 coprocessor in its extended precision.
//
// Sine and cosine follow the coprocessor's partial-tangent method: FPREM reduces the
// argument to an octant of pi/4, FPTAN gives the tangent t of the angle left over, and
// sin = t / sqrt(1 + t^2), cos = 1 / sqrt(1 + t^2) of that angle, chosen and signed by the
// octant. Rounding uses FRNDINT in the default mode, to the nearest with ties to even.
// The coprocessor's steps are its own instructions, or their software twins
// (soft_extended.h) that give the same bits.
#include "demo/services/system.h"

#if !defined(DEMO_SOFT_REALS) && !defined(__i386__) && !defined(__x86_64__)
#error "the real-number helpers need an x87 coprocessor, or DEMO_SOFT_REALS"
#endif

namespace demo {

namespace {

constexpr Real int16Low = -32768, int16High = 32767;
constexpr Real int32Low = -2147483647 - 1, int32High = 2147483647;

#if defined(DEMO_SOFT_REALS)

Real Pi() {
    return softPi;
}

int16_t StoredInt16(Real integer) {
    return ToInt16(integer);
}

int32_t StoredInt32(Real integer) {
    return ToInt32(integer);
}

#else

int16_t StoredInt16(long double integer) {
    return int16_t(integer);
}

int32_t StoredInt32(long double integer) {
    return int32_t(integer);
}

long double Pi() {
    long double pi;
    __asm__("fldpi" : "=t"(pi));
    return pi;
}

long double RoundToNearest(long double value) {
    __asm__("frndint" : "+t"(value));
    return value;
}

long double SquareRoot(long double value) {
    __asm__("fsqrt" : "+t"(value));
    return value;
}

// The remainder of value / divisor (FPREM, repeated until complete) and the low three bits
// of the quotient, which the status word reports in C1, C3 and C0.
long double PartialRemainder(long double value, long double divisor, unsigned& octant) {
    uint16_t status;
    __asm__("1:\n\t"
            "fprem\n\t"
            "fnstsw %%ax\n\t"
            "testb $4, %%ah\n\t"
            "jnz 1b"
            : "+t"(value), "=a"(status)
            : "u"(divisor)
            : "cc");
    octant = ((status >> 9) & 1u) | ((status >> 13) & 2u) | ((status >> 6) & 4u);
    return value;
}

// FPTAN leaves the tangent and pushes 1; the 1 is dropped.
long double PartialTangent(long double angle) {
    __asm__("fptan\n\tfstp %%st(0)" : "+t"(angle));
    return angle;
}

#endif

bool Finite(Real value) {
    return value - value == 0;
}

// sin(x + shift * pi/4) for x >= 0 and an even shift.
Real OctantSine(Real x, unsigned shift) {
    Real quarterPi = Pi() * Real(0.25);
    unsigned octant;
    Real rest = PartialRemainder(x, quarterPi, octant);
    octant = (octant + shift) & 7u;
    // In odd octants the angle is measured back from the octant's end.
    if (octant & 1u) rest = quarterPi - rest;
    Real tangent = PartialTangent(rest);
    Real hypotenuse = SquareRoot(Real(1) + tangent * tangent);
    bool cosineOfRest = ((octant + 1u) & 2u) != 0; // octants 1, 2, 5, 6
    Real result = cosineOfRest ? Real(1) / hypotenuse : tangent / hypotenuse;
    return octant >= 4u ? -result : result;
}

} // namespace

Real Sine(Real radians) {
    if (!Finite(radians)) return radians - radians;
    return radians < 0 ? -OctantSine(-radians, 0) : OctantSine(radians, 0);
}

Real Cosine(Real radians) {
    if (!Finite(radians)) return radians - radians;
    return OctantSine(radians < 0 ? -radians : radians, 2);
}

Real Floor(Real value) {
    Real nearest = RoundToNearest(value);
    return nearest > value ? nearest - Real(1) : nearest;
}

int16_t RoundToInt16(Real value) {
    Real nearest = RoundToNearest(value);
    if (!(nearest >= int16Low && nearest <= int16High))
        RunTimeError(error::overflow, DEMO_RETURN_ADDRESS());
    return StoredInt16(nearest);
}

int32_t RoundToInt32(Real value) {
    Real nearest = RoundToNearest(value);
    if (!(nearest >= int32Low && nearest <= int32High))
        RunTimeError(error::overflow, DEMO_RETURN_ADDRESS());
    return StoredInt32(nearest);
}

float ToSingle(Real value) {
    float single = float(value);
    if (Finite(value) && !Finite(single)) RunTimeError(error::overflow, DEMO_RETURN_ADDRESS());
    return single;
}

Real Divide(Real dividend, Real divisor) {
    if (divisor == 0) RunTimeError(error::divisionByZero, DEMO_RETURN_ADDRESS());
    return dividend / divisor;
}

} // namespace demo
