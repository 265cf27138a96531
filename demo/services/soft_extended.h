// The coprocessor's extended real in software: a 64-bit significand with an explicit integer
// bit and a 15-bit exponent biased by 16383, with the sign above it. Every operation rounds
// as the coprocessor does in its default control word: to the nearest, ties to even, at the
// full 64-bit precision, with overflow and underflow masked (infinities and denormals) and
// invalid operations giving the real indefinite (a negative quiet NaN). Integer arithmetic
// only; no library.
#pragma once

#include <stdint.h>

namespace demo {

struct SoftExtended {
    uint64_t significand;
    uint16_t signExponent;

    SoftExtended() = default;
    // Integers convert exactly, as FILD loads them.
    constexpr SoftExtended(int32_t value) : significand(0), signExponent(0) {
        uint64_t magnitude = value < 0 ? 0 - uint64_t(int64_t(value)) : uint64_t(value);
        if (magnitude != 0) {
            int shift = __builtin_clzll(magnitude);
            significand = magnitude << shift;
            signExponent = uint16_t((value < 0 ? 0x8000 : 0) | (16383 + 63 - shift));
        }
    }
    constexpr SoftExtended(uint32_t value) : significand(0), signExponent(0) {
        if (value != 0) {
            int shift = __builtin_clzll(value);
            significand = uint64_t(value) << shift;
            signExponent = uint16_t(16383 + 63 - shift);
        }
    }
    // Singles and doubles convert exactly; a signalling NaN comes out quiet.
    SoftExtended(float value);
    SoftExtended(double value);

    // The nearest single or double (FST): overflow gives an infinity, underflow a denormal.
    explicit operator float() const;
    explicit operator double() const;

    static constexpr SoftExtended FromBits(uint16_t signExponent, uint64_t significand) {
        SoftExtended value{};
        value.significand = significand;
        value.signExponent = signExponent;
        return value;
    }
};

SoftExtended operator+(SoftExtended a, SoftExtended b);
SoftExtended operator-(SoftExtended a, SoftExtended b);
SoftExtended operator*(SoftExtended a, SoftExtended b);
SoftExtended operator/(SoftExtended a, SoftExtended b);
// FCHS: the sign flips, NaNs too.
constexpr SoftExtended operator-(SoftExtended a) {
    return SoftExtended::FromBits(uint16_t(a.signExponent ^ 0x8000), a.significand);
}

// Comparisons as FUCOM sees them: -0 equals +0, and a NaN is unordered with everything.
enum class Order { Less, Equal, Greater, Unordered };
Order Compare(SoftExtended a, SoftExtended b);
inline bool operator==(SoftExtended a, SoftExtended b) {
    return Compare(a, b) == Order::Equal;
}
inline bool operator<(SoftExtended a, SoftExtended b) {
    return Compare(a, b) == Order::Less;
}
inline bool operator>(SoftExtended a, SoftExtended b) {
    return Compare(a, b) == Order::Greater;
}
inline bool operator<=(SoftExtended a, SoftExtended b) {
    Order order = Compare(a, b);
    return order == Order::Less || order == Order::Equal;
}
inline bool operator>=(SoftExtended a, SoftExtended b) {
    Order order = Compare(a, b);
    return order == Order::Greater || order == Order::Equal;
}

// FSQRT.
SoftExtended SquareRoot(SoftExtended value);
// FRNDINT in the default mode: the nearest integer, ties to even, the sign of zero kept.
SoftExtended RoundToNearest(SoftExtended value);
// FIST to 16 and 32 bits: the nearest integer, ties to even; a NaN, an infinity or a value
// out of range stores the integer indefinite (the most negative integer).
int16_t ToInt16(SoftExtended value);
int32_t ToInt32(SoftExtended value);
// FPREM repeated until complete: the exact remainder of value / divisor with the sign of
// value, and the low three bits of the quotient truncated toward zero.
SoftExtended PartialRemainder(SoftExtended value, SoftExtended divisor, unsigned& quotientBits);
// FLDPI: pi rounded to the nearest extended.
constexpr SoftExtended softPi = SoftExtended::FromBits(0x4000, 0xC90FDAA22168C235u);
// The tangent of an angle in 0..pi/4, FPTAN's task, correctly rounded but for arguments that
// lie within about 2^-100 of a rounding boundary.
SoftExtended PartialTangent(SoftExtended angle);

} // namespace demo
