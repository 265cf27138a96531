// The extended real in software. Every operation unpacks its operands to a sign, an unbiased
// exponent and a normalised 64-bit significand, forms the exact result or one carried wide
// enough that the bits below the 64 kept are known as "more, exactly or less than a half
// ulp", and leaves the one rounding to Pack.
#include "demo/services/soft_extended.h"

namespace demo {

namespace {

constexpr int bias = 16383;
constexpr uint16_t maxExponent = 0x7FFF;
constexpr uint64_t integerBit = uint64_t(1) << 63;
constexpr uint64_t quietBit = uint64_t(1) << 62;
constexpr uint64_t half = integerBit;
constexpr SoftExtended indefinite = SoftExtended::FromBits(0xFFFF, integerBit | quietBit);

// ---- 128-bit words ----
// The compiler's 128-bit integers where it has them; else (or with DEMO_NO_INT128, which the
// tests build to check it) the same products and quotients from 64-bit words.

struct Wide {
    uint64_t high, low;
};

int LeadingZeros(uint64_t word) {
    return word == 0 ? 64 : __builtin_clzll(word);
}

Wide MultiplyWide(uint64_t a, uint64_t b) {
#if defined(__SIZEOF_INT128__) && !defined(DEMO_NO_INT128)
    unsigned __int128 product = (unsigned __int128)a * b;
    return {uint64_t(product >> 64), uint64_t(product)};
#else
    uint64_t aLow = a & 0xFFFFFFFF, aHigh = a >> 32, bLow = b & 0xFFFFFFFF, bHigh = b >> 32;
    uint64_t lowLow = aLow * bLow, lowHigh = aLow * bHigh, highLow = aHigh * bLow;
    uint64_t middle = (lowLow >> 32) + (lowHigh & 0xFFFFFFFF) + (highLow & 0xFFFFFFFF);
    return {aHigh * bHigh + (lowHigh >> 32) + (highLow >> 32) + (middle >> 32),
            (middle << 32) | (lowLow & 0xFFFFFFFF)};
#endif
}

bool Less(Wide a, Wide b) {
    return a.high < b.high || (a.high == b.high && a.low < b.low);
}

Wide Subtract(Wide a, Wide b) {
    return {a.high - b.high - (a.low < b.low ? 1 : 0), a.low - b.low};
}

Wide Add(Wide a, Wide b, bool& carry) {
    uint64_t low = a.low + b.low;
    uint64_t high = a.high + b.high + (low < a.low ? 1 : 0);
    carry = high < a.high || (high == a.high && low < a.low);
    return {high, low};
}

Wide ShiftLeft(Wide a, int count) {
    if (count == 0) return a;
    if (count >= 64) return {a.low << (count - 64), 0};
    return {(a.high << count) | (a.low >> (64 - count)), a.low << count};
}

// Shifted right with every bit shifted out folded into the lowest bit (a sticky bit): a
// nonzero remainder below the rounding position is all that rounding needs to know of it.
Wide ShiftRightJamming(Wide a, int count) {
    if (count == 0) return a;
    if (count >= 128) return {0, (a.high | a.low) != 0 ? 1u : 0u};
    if (count >= 64) {
        uint64_t lost = a.low | (count > 64 ? a.high << (128 - count) : 0);
        return {0, (count == 64 ? a.high : a.high >> (count - 64)) | (lost != 0 ? 1 : 0)};
    }
    uint64_t lost = a.low << (64 - count);
    return {a.high >> count, (a.high << (64 - count)) | (a.low >> count) | (lost != 0 ? 1 : 0)};
}

// ---- Unpacking and packing ----

enum class Kind { Zero, Finite, Infinity, NaN, Invalid };

struct Unpacked {
    Kind kind;
    bool negative;
    int32_t exponent;     // of the significand's bit 63
    uint64_t significand; // bit 63 set for a finite nonzero value
};

Unpacked Unpack(SoftExtended value) {
    Unpacked u{Kind::Finite, (value.signExponent & 0x8000) != 0,
               int32_t(value.signExponent & maxExponent) - bias, value.significand};
    uint16_t exponent = value.signExponent & maxExponent;
    if (exponent == maxExponent) {
        if (!(u.significand & integerBit))
            u.kind = Kind::Invalid; // pseudo-NaN, pseudo-infinity
        else
            u.kind = (u.significand << 1) == 0 ? Kind::Infinity : Kind::NaN;
    } else if (exponent == 0) {
        // Denormals (and pseudo-denormals, with the integer bit set) have the scale of
        // exponent 1; they are normalised here, so no operation sees one.
        if (u.significand == 0) {
            u.kind = Kind::Zero;
        } else {
            int shift = LeadingZeros(u.significand);
            u.significand <<= shift;
            u.exponent = 1 - bias - shift;
        }
    } else if (!(u.significand & integerBit)) {
        u.kind = Kind::Invalid; // an unnormal, which the 387 and later refuse
    }
    return u;
}

SoftExtended Signed(bool negative, uint16_t exponent, uint64_t significand) {
    return SoftExtended::FromBits(uint16_t((negative ? 0x8000 : 0) | exponent), significand);
}

SoftExtended Zero(bool negative) {
    return Signed(negative, 0, 0);
}

SoftExtended Infinity(bool negative) {
    return Signed(negative, maxExponent, integerBit);
}

// The value (high + low / 2^64) * 2^(exponent - 63), high normalised, low the bits below it
// with any further nonzero bits jammed into its lowest one, rounded to an extended.
SoftExtended Pack(bool negative, int32_t exponent, uint64_t high, uint64_t low) {
    int32_t biased = exponent + bias;
    if (biased <= 0) {
        // Below the normal range the significand is shifted down to the denormals' scale
        // first and rounded there (the coprocessor with underflow masked).
        Wide shifted = ShiftRightJamming({high, low}, 1 - biased);
        high = shifted.high;
        low = shifted.low;
        biased = 0;
    }
    // To the nearest: up when the rest is above a half, or exactly a half and the kept
    // significand odd.
    if (low > half || (low == half && (high & 1))) {
        ++high;
        if (high == 0) { // carried out of the significand: 1.0 at the next exponent
            high = integerBit;
            ++biased;
        } else if (biased == 0 && (high & integerBit)) {
            biased = 1; // a denormal rounded up into the smallest normal
        }
    }
    if (biased >= maxExponent) return Infinity(negative);
    return Signed(negative, uint16_t(biased), high);
}

// A NaN operand passes through, made quiet; of two NaNs the one with the larger significand.
SoftExtended PropagateNaN(SoftExtended a, SoftExtended b) {
    bool aNaN = Unpack(a).kind == Kind::NaN, bNaN = Unpack(b).kind == Kind::NaN;
    SoftExtended chosen = a;
    if (aNaN && bNaN) {
        uint64_t aBits = a.significand | quietBit, bBits = b.significand | quietBit;
        if (bBits > aBits || (bBits == aBits && !(b.signExponent & 0x8000))) chosen = b;
    } else if (bNaN) {
        chosen = b;
    }
    chosen.significand |= quietBit;
    return chosen;
}

bool IsSpecial(const Unpacked& u) {
    return u.kind == Kind::NaN || u.kind == Kind::Invalid;
}

// ---- Arithmetic ----

SoftExtended AddMagnitudes(Unpacked a, Unpacked b, bool negate) {
    bool bNegative = b.negative != negate;
    // Zeros: -0 + -0 is -0, any other sum of zeros +0 (to the nearest).
    if (a.kind == Kind::Zero && b.kind == Kind::Zero) return Zero(a.negative && bNegative);
    if (a.kind == Kind::Zero) return Pack(bNegative, b.exponent, b.significand, 0);
    if (b.kind == Kind::Zero) return Pack(a.negative, a.exponent, a.significand, 0);
    // The larger magnitude first; the other shifted to its scale with a sticky bit.
    bool aNegative = a.negative;
    if (a.exponent < b.exponent || (a.exponent == b.exponent && a.significand < b.significand)) {
        Unpacked larger = b;
        b = a;
        a = larger;
        bool sign = aNegative;
        aNegative = bNegative;
        bNegative = sign;
    }
    Wide big{a.significand, 0};
    Wide small = ShiftRightJamming({b.significand, 0}, a.exponent - b.exponent);
    int32_t exponent = a.exponent;
    if (aNegative == bNegative) {
        bool carry;
        Wide sum = Add(big, small, carry);
        if (carry) { // 2 <= sum < 4: one place down, the bit shifted out kept as sticky
            sum = ShiftRightJamming(sum, 1);
            sum.high |= integerBit;
            ++exponent;
        }
        return Pack(aNegative, exponent, sum.high, sum.low);
    }
    // Subtraction: when the exponents differ by more than one the sticky bit lies far below
    // the rounding position, so the difference rounds as the exact one would.
    Wide difference = Subtract(big, small);
    if (difference.high == 0 && difference.low == 0) return Zero(false); // x - x is +0
    int shift =
        difference.high != 0 ? LeadingZeros(difference.high) : 64 + LeadingZeros(difference.low);
    difference = ShiftLeft(difference, shift);
    return Pack(aNegative, exponent - shift, difference.high, difference.low);
}

SoftExtended AddOrSubtract(SoftExtended x, SoftExtended y, bool negate) {
    Unpacked a = Unpack(x), b = Unpack(y);
    if (a.kind == Kind::Invalid || b.kind == Kind::Invalid) return indefinite;
    if (a.kind == Kind::NaN || b.kind == Kind::NaN) return PropagateNaN(x, y);
    bool bNegative = b.negative != negate;
    if (a.kind == Kind::Infinity) {
        if (b.kind == Kind::Infinity && a.negative != bNegative) return indefinite;
        return Infinity(a.negative);
    }
    if (b.kind == Kind::Infinity) return Infinity(bNegative);
    return AddMagnitudes(a, b, negate);
}

// The 64-bit quotient of high:low / divisor (high < divisor) and the remainder.
uint64_t DivideWide(uint64_t high, uint64_t low, uint64_t divisor, uint64_t& remainder) {
#if defined(__SIZEOF_INT128__) && !defined(DEMO_NO_INT128)
    unsigned __int128 dividend = (unsigned __int128)high << 64 | low;
    remainder = uint64_t(dividend % divisor);
    return uint64_t(dividend / divisor);
#else
    uint64_t quotient = 0;
    for (int i = 0; i < 64; ++i) {
        bool carry = (high & integerBit) != 0;
        high = (high << 1) | (low >> 63);
        low <<= 1;
        quotient <<= 1;
        if (carry || high >= divisor) {
            high -= divisor;
            quotient |= 1;
        }
    }
    remainder = high;
    return quotient;
#endif
}

// The rounding word for a remainder r of a division by d: a half ulp is d / 2.
uint64_t RestOf(uint64_t remainder, uint64_t divisor) {
    if (remainder == 0) return 0;
    bool aboveHalf = (remainder & integerBit) != 0 || remainder * 2 > divisor;
    bool exactHalf = (remainder & integerBit) == 0 && remainder * 2 == divisor;
    return exactHalf ? half : aboveHalf ? half | 1 : 1;
}

// The floor of the square root of a 128-bit number and the remainder, a bit at a time.
uint64_t SquareRootWide(Wide n, Wide& remainder) {
    Wide root{0, 0}, rest{0, 0};
    for (int i = 0; i < 64; ++i) {
        // Bring down the next two bits of n.
        rest = ShiftLeft(rest, 2);
        rest.low |= n.high >> 62;
        n = ShiftLeft(n, 2);
        Wide trial = ShiftLeft(root, 2);
        trial.low |= 1;
        root = ShiftLeft(root, 1);
        if (!Less(rest, trial)) {
            rest = Subtract(rest, trial);
            root.low |= 1;
        }
    }
    remainder = rest;
    return root.low;
}

// The nearest integer to u (finite, nonzero) as a magnitude: 0 .. 2^64 - 1 for |u| < 2^64;
// `huge` for larger.
uint64_t RoundMagnitude(const Unpacked& u, bool& huge) {
    huge = u.exponent >= 64;
    if (huge || u.exponent == 63) return u.significand;
    if (u.exponent < -1) return 0; // below a half
    int shift = 63 - u.exponent;   // 1 .. 64
    uint64_t whole = shift == 64 ? 0 : u.significand >> shift;
    uint64_t rest = u.significand << (64 - shift);
    if (rest > half || (rest == half && (whole & 1))) ++whole;
    return whole;
}

int32_t ToInteger(SoftExtended value, int64_t low, int64_t high) {
    Unpacked u = Unpack(value);
    if (u.kind == Kind::Zero) return 0;
    if (u.kind != Kind::Finite) return int32_t(low);
    bool huge;
    uint64_t magnitude = RoundMagnitude(u, huge);
    if (huge || magnitude > uint64_t(high) + 1) return int32_t(low);
    int64_t result = u.negative ? -int64_t(magnitude) : int64_t(magnitude);
    return result < low || result > high ? int32_t(low) : int32_t(result);
}

// An IEEE binary format of `fractionBits` and `exponentBits`: the exact extended of its bits.
SoftExtended Widen(uint64_t bits, int fractionBits, int exponentBits) {
    bool negative = (bits >> (fractionBits + exponentBits)) & 1;
    int formatBias = (1 << (exponentBits - 1)) - 1;
    int exponent = int((bits >> fractionBits) & ((1u << exponentBits) - 1));
    uint64_t fraction = bits & ((uint64_t(1) << fractionBits) - 1);
    if (exponent == (1 << exponentBits) - 1) {
        if (fraction == 0) return Infinity(negative);
        return Signed(negative, maxExponent,
                      integerBit | quietBit | fraction << (63 - fractionBits));
    }
    if (exponent == 0) {
        if (fraction == 0) return Zero(negative);
        int shift = LeadingZeros(fraction) - (63 - fractionBits);
        exponent = 1 - shift;
        fraction <<= shift;
    }
    return Pack(negative, exponent - formatBias, integerBit | fraction << (63 - fractionBits), 0);
}

// The nearest value of the IEEE format, as its bits: the significand is rounded to
// fractionBits + 1 bits (fewer for the format's denormals) in the same way as Pack does.
uint64_t Narrow(SoftExtended value, int fractionBits, int exponentBits) {
    Unpacked u = Unpack(value);
    uint64_t sign = uint64_t(u.negative) << (fractionBits + exponentBits);
    int formatBias = (1 << (exponentBits - 1)) - 1;
    uint64_t allOnes = (uint64_t(1) << exponentBits) - 1;
    if (u.kind == Kind::Zero) return sign;
    if (u.kind == Kind::Infinity) return sign | allOnes << fractionBits;
    if (u.kind != Kind::Finite) {
        uint64_t nan = u.kind == Kind::NaN ? value.significand | quietBit : indefinite.significand;
        if (u.kind != Kind::NaN) sign = uint64_t(1) << (fractionBits + exponentBits);
        return sign | allOnes << fractionBits | ((nan << 1) >> (64 - fractionBits));
    }
    int32_t biased = u.exponent + formatBias;
    // The significand's bits beyond the format's are dropped into the rounding word; below
    // the normal range that many more as well.
    int drop = 63 - fractionBits + (biased <= 0 ? 1 - biased : 0);
    Wide kept = ShiftRightJamming({u.significand, 0}, drop);
    if (biased <= 0) biased = 0;
    uint64_t rest = kept.low, significand = kept.high;
    if (rest > half || (rest == half && (significand & 1))) ++significand;
    uint64_t implicit = uint64_t(1) << fractionBits;
    if (significand >= implicit << 1) { // carried into the next binade
        significand >>= 1;
        ++biased;
    } else if (biased == 0 && significand >= implicit) {
        biased = 1; // a denormal rounded up into the smallest normal
    }
    if (biased >= int32_t(allOnes)) return sign | allOnes << fractionBits;
    return sign | uint64_t(biased) << fractionBits | (significand & (implicit - 1));
}

// ---- The partial tangent ----

// Fixed-point numbers of 128 bits with 124 fraction bits, for values below 8.
constexpr int fixedPoint = 124;

Wide MultiplyFixed(Wide a, Wide b) {
    // The 256-bit product from four 64-bit partial products, words w0..w3; 124 places down
    // it is bits 124..251.
    Wide lowLow = MultiplyWide(a.low, b.low), lowHigh = MultiplyWide(a.low, b.high);
    Wide highLow = MultiplyWide(a.high, b.low), highHigh = MultiplyWide(a.high, b.high);
    uint64_t w1 = lowLow.high + lowHigh.low;
    uint64_t carry1 = w1 < lowHigh.low ? 1 : 0;
    w1 += highLow.low;
    carry1 += w1 < highLow.low ? 1 : 0;
    uint64_t w2 = lowHigh.high + carry1;
    uint64_t carry2 = w2 < carry1 ? 1 : 0;
    w2 += highLow.high;
    carry2 += w2 < highLow.high ? 1 : 0;
    w2 += highHigh.low;
    carry2 += w2 < highHigh.low ? 1 : 0;
    uint64_t w3 = highHigh.high + carry2;
    return {(w3 << 4) | (w2 >> 60), (w2 << 4) | (w1 >> 60)};
}

Wide DivideSmall(Wide a, uint32_t divisor) {
    uint64_t high = a.high / divisor, rest = a.high % divisor;
    uint64_t middle = (rest << 32 | a.low >> 32) / divisor;
    rest = (rest << 32 | a.low >> 32) % divisor;
    uint64_t low = (rest << 32 | (a.low & 0xFFFFFFFF)) / divisor;
    return {high, middle << 32 | low};
}

} // namespace

SoftExtended::SoftExtended(float value) {
    *this = Widen(__builtin_bit_cast(uint32_t, value), 23, 8);
}

SoftExtended::SoftExtended(double value) {
    *this = Widen(__builtin_bit_cast(uint64_t, value), 52, 11);
}

SoftExtended::operator float() const {
    return __builtin_bit_cast(float, uint32_t(Narrow(*this, 23, 8)));
}

SoftExtended::operator double() const {
    return __builtin_bit_cast(double, Narrow(*this, 52, 11));
}

SoftExtended operator+(SoftExtended a, SoftExtended b) {
    return AddOrSubtract(a, b, false);
}

SoftExtended operator-(SoftExtended a, SoftExtended b) {
    return AddOrSubtract(a, b, true);
}

SoftExtended operator*(SoftExtended x, SoftExtended y) {
    Unpacked a = Unpack(x), b = Unpack(y);
    if (a.kind == Kind::Invalid || b.kind == Kind::Invalid) return indefinite;
    if (a.kind == Kind::NaN || b.kind == Kind::NaN) return PropagateNaN(x, y);
    bool negative = a.negative != b.negative;
    if (a.kind == Kind::Infinity || b.kind == Kind::Infinity) {
        if (a.kind == Kind::Zero || b.kind == Kind::Zero) return indefinite;
        return Infinity(negative);
    }
    if (a.kind == Kind::Zero || b.kind == Kind::Zero) return Zero(negative);
    // The exact 128-bit product of two significands in [1, 2) lies in [1, 4).
    Wide product = MultiplyWide(a.significand, b.significand);
    int32_t exponent = a.exponent + b.exponent + 1;
    if (!(product.high & integerBit)) {
        product = ShiftLeft(product, 1);
        --exponent;
    }
    return Pack(negative, exponent, product.high, product.low);
}

SoftExtended operator/(SoftExtended x, SoftExtended y) {
    Unpacked a = Unpack(x), b = Unpack(y);
    if (a.kind == Kind::Invalid || b.kind == Kind::Invalid) return indefinite;
    if (a.kind == Kind::NaN || b.kind == Kind::NaN) return PropagateNaN(x, y);
    bool negative = a.negative != b.negative;
    if (a.kind == Kind::Infinity) return b.kind == Kind::Infinity ? indefinite : Infinity(negative);
    if (b.kind == Kind::Infinity) return Zero(negative);
    if (b.kind == Kind::Zero) return a.kind == Kind::Zero ? indefinite : Infinity(negative);
    if (a.kind == Kind::Zero) return Zero(negative);
    // a / b with a's significand taken as a.significand * 2^63 (or * 2^64 when it is the
    // smaller, so that the quotient is normalised); the remainder decides the rounding.
    int32_t exponent = a.exponent - b.exponent;
    uint64_t high = a.significand >> 1, low = a.significand << 63;
    if (a.significand < b.significand) {
        high = a.significand;
        low = 0;
        --exponent;
    }
    uint64_t remainder;
    uint64_t quotient = DivideWide(high, low, b.significand, remainder);
    return Pack(negative, exponent, quotient, RestOf(remainder, b.significand));
}

Order Compare(SoftExtended x, SoftExtended y) {
    Unpacked a = Unpack(x), b = Unpack(y);
    if (IsSpecial(a) || IsSpecial(b)) return Order::Unordered;
    if (a.kind == Kind::Zero && b.kind == Kind::Zero) return Order::Equal;
    auto magnitudeOrder = [](const Unpacked& p, const Unpacked& q) {
        // Zero below everything, infinity above everything.
        auto rank = [](const Unpacked& u) {
            return u.kind == Kind::Zero ? 0 : u.kind == Kind::Infinity ? 2 : 1;
        };
        if (rank(p) != rank(q)) return rank(p) < rank(q) ? -1 : 1;
        if (rank(p) != 1) return 0;
        if (p.exponent != q.exponent) return p.exponent < q.exponent ? -1 : 1;
        if (p.significand != q.significand) return p.significand < q.significand ? -1 : 1;
        return 0;
    };
    bool aNegative = a.kind != Kind::Zero && a.negative,
         bNegative = b.kind != Kind::Zero && b.negative;
    if (aNegative != bNegative) return aNegative ? Order::Less : Order::Greater;
    int order = magnitudeOrder(a, b);
    if (aNegative) order = -order;
    return order < 0 ? Order::Less : order > 0 ? Order::Greater : Order::Equal;
}

SoftExtended SquareRoot(SoftExtended value) {
    Unpacked u = Unpack(value);
    if (u.kind == Kind::Invalid) return indefinite;
    if (u.kind == Kind::NaN) return PropagateNaN(value, value);
    if (u.kind == Kind::Zero) return value; // the sign of zero is kept
    if (u.negative) return indefinite;
    if (u.kind == Kind::Infinity) return value;
    // The significand shifted up 63 or 64 places so that the exponent left is even; the
    // integer root of that has 64 bits. A root is never exactly halfway between two
    // integers, so the remainder only says above or below: (q + 1/2)^2 = q^2 + q + 1/4.
    int shift = (u.exponent & 1) ? 64 : 63;
    Wide n = ShiftLeft({0, u.significand}, shift);
    Wide remainder;
    uint64_t root = SquareRootWide(n, remainder);
    int32_t exponent = (u.exponent - 63 - shift) / 2 + 63;
    uint64_t rest = 0;
    if (remainder.high != 0 || remainder.low != 0)
        rest = (remainder.high != 0 || remainder.low > root) ? half | 1 : 1;
    return Pack(false, exponent, root, rest);
}

SoftExtended RoundToNearest(SoftExtended value) {
    Unpacked u = Unpack(value);
    if (u.kind == Kind::Invalid) return indefinite;
    if (u.kind == Kind::NaN) return PropagateNaN(value, value);
    if (u.kind != Kind::Finite || u.exponent >= 63) return value; // already an integer
    bool huge;
    uint64_t whole = RoundMagnitude(u, huge);
    if (whole == 0) return Zero(u.negative);
    int shift = LeadingZeros(whole);
    return Pack(u.negative, 63 - shift, whole << shift, 0);
}

int16_t ToInt16(SoftExtended value) {
    return int16_t(ToInteger(value, -32768, 32767));
}

int32_t ToInt32(SoftExtended value) {
    return ToInteger(value, -2147483647 - 1, 2147483647);
}

SoftExtended PartialRemainder(SoftExtended value, SoftExtended divisor, unsigned& quotientBits) {
    quotientBits = 0;
    Unpacked a = Unpack(value), b = Unpack(divisor);
    if (a.kind == Kind::Invalid || b.kind == Kind::Invalid) return indefinite;
    if (a.kind == Kind::NaN || b.kind == Kind::NaN) return PropagateNaN(value, divisor);
    if (a.kind == Kind::Infinity || b.kind == Kind::Zero) return indefinite;
    if (a.kind == Kind::Zero || b.kind == Kind::Infinity || a.exponent < b.exponent) return value;
    // Long division of the significands, one quotient bit for each place the exponents
    // differ. The remainder stays below the divisor, so it is exact; doubled before the next
    // place it may need 65 bits, the top one in `carry` (and then it is above the divisor).
    uint64_t remainder = a.significand, quotient = 0;
    bool carry = false;
    for (int32_t place = a.exponent - b.exponent;; --place) {
        quotient <<= 1;
        if (carry || remainder >= b.significand) {
            remainder -= b.significand;
            quotient |= 1;
        }
        if (place == 0) break;
        carry = (remainder & integerBit) != 0;
        remainder <<= 1;
    }
    quotientBits = unsigned(quotient & 7);
    if (remainder == 0) return Zero(a.negative);
    int shift = LeadingZeros(remainder);
    return Pack(a.negative, b.exponent - shift, remainder << shift, 0);
}

SoftExtended PartialTangent(SoftExtended angle) {
    Unpacked u = Unpack(angle);
    if (u.kind != Kind::Finite) return angle;
    // Below 2^-33 tan x = x + x^3/3 + ... lies within a quarter ulp of x.
    if (u.exponent < -33) return angle;
    // The angle as a fixed-point number, exactly: its significand moved so that bit 124 is
    // the units.
    Wide x = ShiftLeft({0, u.significand}, u.exponent + fixedPoint - 63);
    Wide square = MultiplyFixed(x, x);
    // sin x = x - x^3/3! + ..., cos x = 1 - x^2/2! + ...; for x < pi/4 the 14th terms are
    // below 2^-100, and each term and partial sum stays positive.
    Wide sine = x, cosine = {uint64_t(1) << (fixedPoint - 64), 0};
    Wide sineTerm = x, cosineTerm = cosine;
    bool carry;
    for (uint32_t k = 1; k <= 14; ++k) {
        sineTerm = DivideSmall(MultiplyFixed(sineTerm, square), (2 * k) * (2 * k + 1));
        cosineTerm = DivideSmall(MultiplyFixed(cosineTerm, square), (2 * k - 1) * (2 * k));
        if (k & 1) {
            sine = Subtract(sine, sineTerm);
            cosine = Subtract(cosine, cosineTerm);
        } else {
            sine = Add(sine, sineTerm, carry);
            cosine = Add(cosine, cosineTerm, carry);
        }
    }
    // tan = sine / cosine by long division: 64 quotient bits from the leading one, then one
    // more for the half and the remainder for the sticky bit.
    int sineShift = sine.high != 0 ? LeadingZeros(sine.high) : 64 + LeadingZeros(sine.low);
    int cosineShift = cosine.high != 0 ? LeadingZeros(cosine.high) : 64 + LeadingZeros(cosine.low);
    Wide rest = ShiftLeft(sine, sineShift), divisor = ShiftLeft(cosine, cosineShift);
    int32_t exponent = cosineShift - sineShift;
    bool restCarry = false;
    if (Less(rest, divisor)) { // the ratio is below 1: start one place further down
        restCarry = (rest.high & integerBit) != 0;
        rest = ShiftLeft(rest, 1);
        --exponent;
    }
    uint64_t quotient = 0;
    for (int i = 0; i < 64; ++i) {
        bool bit = restCarry || !Less(rest, divisor);
        if (bit) rest = Subtract(rest, divisor);
        quotient = quotient << 1 | (bit ? 1 : 0);
        restCarry = (rest.high & integerBit) != 0;
        rest = ShiftLeft(rest, 1);
    }
    bool halfBit = restCarry || !Less(rest, divisor);
    if (halfBit) rest = Subtract(rest, divisor);
    uint64_t low = (halfBit ? half : 0) | ((rest.high | rest.low) != 0 ? 1 : 0);
    return Pack(false, exponent, quotient, low);
}

} // namespace demo
