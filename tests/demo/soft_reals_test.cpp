// The extended reals in software held bit for bit to this host's x87: each operation on edge
// values and on seeded random operands, the orbit tables, and the whole show.
#include "demo/services/soft_extended.h"
#include "demo/show/logo.h"
#include "demo/show/show.h"
#include "demo/show/starfield.h"
#include "tests/demo/demo_pc.h"
#include "tests/demo/soft_reals/show_access.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

// The comparisons need the x87 itself (its instructions inline, its long double).
#if defined(__i386__) || defined(__x86_64__)

namespace demo_test {
namespace {

using demo::SoftExtended;

static_assert(sizeof(long double) >= 10 && __LDBL_MANT_DIG__ == 64);

long double Hard(SoftExtended value) {
    long double x = 0;
    std::memcpy(&x, &value.significand, 8);
    std::memcpy(reinterpret_cast<char*>(&x) + 8, &value.signExponent, 2);
    return x;
}

SoftExtended Soft(long double x) {
    SoftExtended value;
    std::memcpy(&value.significand, &x, 8);
    std::memcpy(&value.signExponent, reinterpret_cast<char*>(&x) + 8, 2);
    return value;
}

// A real of the default build's show: the x87's, or the software one when the option makes
// that build's reals software too.
demo::Real ShowReal(long double x) {
#if defined(DEMO_SOFT_REALS)
    return Soft(x);
#else
    return x;
#endif
}

std::string Show(SoftExtended v) {
    char text[40];
    snprintf(text, sizeof text, "%04X:%016llX", v.signExponent, (unsigned long long)v.significand);
    return text;
}

bool Same(SoftExtended a, SoftExtended b) {
    return a.signExponent == b.signExponent && a.significand == b.significand;
}

// ---- The x87's own results ----

long double X87Sqrt(long double x) {
    __asm__("fsqrt" : "+t"(x));
    return x;
}

long double X87Round(long double x) {
    __asm__("frndint" : "+t"(x));
    return x;
}

int16_t X87Int16(long double x) {
    int16_t stored;
    __asm__("fists %0" : "=m"(stored) : "t"(x));
    return stored;
}

int32_t X87Int32(long double x) {
    int32_t stored;
    __asm__("fistl %0" : "=m"(stored) : "t"(x));
    return stored;
}

long double X87Remainder(long double x, long double y, unsigned& bits) {
    uint16_t status;
    __asm__("1:\n\tfprem\n\tfnstsw %%ax\n\ttestb $4, %%ah\n\tjnz 1b"
            : "+t"(x), "=a"(status)
            : "u"(y)
            : "cc");
    bits = ((status >> 9) & 1u) | ((status >> 13) & 2u) | ((status >> 6) & 4u);
    return x;
}

long double X87Tangent(long double x) {
    __asm__("fptan\n\tfstp %%st(0)" : "+t"(x));
    return x;
}

// Compare as FUCOMI does.
demo::Order X87Order(long double a, long double b) {
    if (a < b) return demo::Order::Less;
    if (a == b) return demo::Order::Equal;
    if (a > b) return demo::Order::Greater;
    return demo::Order::Unordered;
}

// ---- Operands ----

struct Random {
    uint64_t state;
    uint64_t next() {
        uint64_t z = (state += 0x9E3779B97F4A7C15u);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9u;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBu;
        return z ^ (z >> 31);
    }
};

// Canonical encodings: significands with runs of ones and zeros (where halfway cases and
// carries live), exponents near 1, near the ends of the range and among the denormals.
SoftExtended RandomOperand(Random& random, int exponentSpread) {
    uint64_t bits = random.next(), shape = random.next();
    uint64_t significand;
    switch (shape & 3) {
    case 0:
        significand = bits;
        break;
    case 1:
        significand = ~uint64_t(0) << (bits & 63);
        break;
    case 2:
        significand = (uint64_t(1) << 63) | (uint64_t(1) << (bits & 63));
        break;
    default:
        significand = bits & (bits >> 7) & ~(bits >> 13);
        break;
    }
    int exponent;
    switch ((shape >> 2) & 7) {
    case 0:
        exponent = 1 + int((shape >> 8) % 80);
        break; // tiny
    case 1:
        exponent = 0x7FFE - int((shape >> 8) % 80);
        break; // huge
    case 2:
        exponent = 0;
        break; // denormal
    default:
        exponent = 16383 + int((shape >> 8) % (2 * exponentSpread + 1)) - exponentSpread;
    }
    if (exponent == 0)
        significand &= ~(uint64_t(1) << 63);
    else
        significand |= uint64_t(1) << 63;
    uint16_t sign = (shape >> 40) & 1 ? 0x8000 : 0;
    return SoftExtended::FromBits(uint16_t(sign | exponent), significand);
}

SoftExtended Bits(uint16_t signExponent, uint64_t significand) {
    return SoftExtended::FromBits(signExponent, significand);
}

// Values where rounding, carries and the ends of the range are decided.
std::vector<SoftExtended> EdgeValues() {
    std::vector<SoftExtended> values;
    const uint64_t one = uint64_t(1) << 63;
    for (uint16_t sign : {uint16_t(0), uint16_t(0x8000)}) {
        for (SoftExtended v : {
                 Bits(0, 0),                                 // zero
                 Bits(0, 1),                                 // smallest denormal
                 Bits(0, one - 1),                           // largest denormal
                 Bits(1, one),                               // smallest normal
                 Bits(16383, one),                           // 1
                 Bits(16383, one + 1),                       // 1 + ulp
                 Bits(16383, ~uint64_t(0)),                  // 2 - ulp
                 Bits(16383 - 64, one),                      // 2^-64: half an ulp of 1
                 Bits(16383 - 63, one | (one >> 1)),         // 1.5 ulp of 1
                 Bits(16384, one | (one >> 1)),              // 3
                 Bits(16383 - 1, one),                       // 0.5
                 Bits(16383 - 1, one | 1),                   // just above 0.5
                 Bits(16384, one | (one >> 2)),              // 2.5
                 Bits(16384, one | (one >> 1) | (one >> 2)), // 3.5
                 Bits(16383 + 14, 0xFFFE000000000000u),      // 32767
                 Bits(16383 + 14, 0xFFFF000000000000u),      // 32767.5
                 Bits(16383 + 15, one),                      // 32768
                 Bits(16383 + 30, 0xFFFFFFFE00000000u),      // 2^31 - 1
                 Bits(16383 + 30, 0xFFFFFFFF00000000u),      // 2^31 - 0.5
                 Bits(16383 + 31, one),                      // 2^31
                 Bits(16383 + 62, ~uint64_t(0)),             // 2^63 - 0.5
                 Bits(16383 + 63, ~uint64_t(0)),             // 2^64 - 1
                 Bits(0x7FFE, ~uint64_t(0)),                 // largest
                 Bits(0x7FFF, one),                          // infinity
                 Bits(0x7FFF, one | (one >> 1)),             // quiet NaN
                 Bits(16383 + 127, ~uint64_t(0)),            // rounds up to 2^128 as a single
                 Bits(16383 + 128, one),                     // 2^128: overflows a single
                 Bits(16383 - 126, one),                     // smallest normal single
                 Bits(16383 - 150, one),                     // half the smallest single denormal
                 Bits(16383 - 150, one | 1),                 // just above it
                 Bits(16383 + 1024, one),                    // overflows a double
                 Bits(16383 - 1075, one | 1),                // just above half a double denormal
                 Bits(0x4000, 0xC90FDAA22168C235u),          // pi
             })
            values.push_back(Bits(uint16_t(v.signExponent | sign), v.significand));
    }
    return values;
}

// ---- One check for every operation on a pair of operands ----

struct Checker {
    int failures = 0;
    void expect(bool ok, const char* what, SoftExtended a, SoftExtended b, const std::string& got,
                const std::string& wanted) {
        if (ok || ++failures > 10) return;
        ADD_FAILURE() << what << " of " << Show(a) << " and " << Show(b) << ": " << got
                      << ", the x87 gives " << wanted;
    }
    void same(const char* what, SoftExtended a, SoftExtended b, SoftExtended got,
              long double wanted) {
        expect(Same(got, Soft(wanted)), what, a, b, Show(got), Show(Soft(wanted)));
    }

    void binary(SoftExtended a, SoftExtended b) {
        long double x = Hard(a), y = Hard(b);
        same("sum", a, b, a + b, x + y);
        same("difference", a, b, a - b, x - y);
        same("product", a, b, a * b, x * y);
        same("quotient", a, b, a / b, x / y);
        expect(demo::Compare(a, b) == X87Order(x, y), "comparison", a, b,
               std::to_string(int(demo::Compare(a, b))), std::to_string(int(X87Order(x, y))));
    }

    void unary(SoftExtended a) {
        long double x = Hard(a);
        same("square root", a, a, demo::SquareRoot(a), X87Sqrt(x));
        same("rounding", a, a, demo::RoundToNearest(a), X87Round(x));
        expect(demo::ToInt16(a) == X87Int16(x), "int16", a, a, std::to_string(demo::ToInt16(a)),
               std::to_string(X87Int16(x)));
        expect(demo::ToInt32(a) == X87Int32(x), "int32", a, a, std::to_string(demo::ToInt32(a)),
               std::to_string(X87Int32(x)));
        uint32_t single = __builtin_bit_cast(uint32_t, float(a)),
                 x87Single = __builtin_bit_cast(uint32_t, float(x));
        expect(single == x87Single, "single", a, a, std::to_string(single),
               std::to_string(x87Single));
        uint64_t dbl = __builtin_bit_cast(uint64_t, double(a)),
                 x87Double = __builtin_bit_cast(uint64_t, double(x));
        expect(dbl == x87Double, "double", a, a, std::to_string(dbl), std::to_string(x87Double));
        // Back from the single and the double: exact widening, NaNs made quiet.
        same("from single", a, a, SoftExtended(float(x)), (long double)float(x));
        same("from double", a, a, SoftExtended(double(x)), (long double)double(x));
    }

    void remainder(SoftExtended a, SoftExtended b) {
        unsigned bits = 99, x87Bits = 0;
        SoftExtended got = demo::PartialRemainder(a, b, bits);
        long double wanted = X87Remainder(Hard(a), Hard(b), x87Bits);
        same("remainder", a, b, got, wanted);
        // An invalid operation leaves the x87's quotient bits as they were.
        long double y = Hard(b);
        if (y - y != 0 || y == 0 || wanted != wanted) return;
        expect(bits == x87Bits, "quotient bits", a, b, std::to_string(bits),
               std::to_string(x87Bits));
    }
};

TEST(SoftReals, EveryOperationOnEdgeValuesMatchesTheX87) {
    Checker check;
    std::vector<SoftExtended> values = EdgeValues();
    for (SoftExtended a : values) {
        check.unary(a);
        for (SoftExtended b : values) {
            check.binary(a, b);
            // FPREM on moderate exponent gaps (beyond 63 the x87 takes several steps).
            int gap = (a.signExponent & 0x7FFF) - (b.signExponent & 0x7FFF);
            if (gap < 200) check.remainder(a, b);
        }
    }
    EXPECT_EQ(check.failures, 0);
}

TEST(SoftReals, IntegersAndTheConstantLoadAsTheX87Does) {
    for (int32_t n : {0, 1, -1, 7, 59, -32768, 32767, 65535, -2147483647 - 1, 2147483647}) {
        volatile int32_t stored = n;
        EXPECT_TRUE(Same(SoftExtended(n), Soft((long double)stored))) << n;
    }
    for (uint32_t n : {0u, 16777215u, 4294967295u}) {
        volatile uint32_t stored = n;
        EXPECT_TRUE(Same(SoftExtended(n), Soft((long double)stored))) << n;
    }
    long double pi;
    __asm__("fldpi" : "=t"(pi));
    EXPECT_TRUE(Same(demo::softPi, Soft(pi))) << Show(Soft(pi));
}

TEST(SoftReals, RandomOperandsMatchTheX87) {
    struct Run {
        uint64_t seed;
        int exponentSpread; // how far the operands' exponents lie from 1
        int count;
    };
    Checker check;
    for (Run run : {Run{1, 3, 150000}, Run{2, 70, 150000}, Run{3, 16000, 60000}}) {
        Random random{run.seed};
        for (int i = 0; i < run.count && check.failures == 0; ++i) {
            SoftExtended a = RandomOperand(random, run.exponentSpread);
            SoftExtended b = RandomOperand(random, run.exponentSpread);
            check.binary(a, b);
            check.unary(a);
            int gap = (a.signExponent & 0x7FFF) - (b.signExponent & 0x7FFF);
            if (gap < 100) check.remainder(a, b);
        }
    }
    EXPECT_EQ(check.failures, 0);
}

// FPTAN itself is off by an ulp now and then, and differently on other makers' processors;
// the software tangent must stay within that ulp of it on every angle the show reduces.
TEST(SoftReals, TheTangentOfEveryOrbitAngleIsWithinAnUlpOfTheX87s) {
    long double quarterPi;
    __asm__("fldpi" : "=t"(quarterPi));
    quarterPi *= 0.25L;
    for (int degrees = 1; degrees <= 360; ++degrees) {
        long double angle = degrees * (long double)3.141592f / 180;
        unsigned octant;
        long double rest = X87Remainder(angle, quarterPi, octant);
        for (long double r : {rest, quarterPi - rest}) {
            SoftExtended soft = demo::PartialTangent(Soft(r));
            SoftExtended x87 = Soft(X87Tangent(r));
            int64_t apart = int64_t(soft.significand - x87.significand);
            if (soft.signExponent != x87.signExponent) apart = 99;
            EXPECT_LE(apart < 0 ? -apart : apart, 1)
                << degrees << ": " << Show(soft) << " " << Show(x87);
        }
    }
}

// ---- The show's tables and frames with both paths ----

TEST(SoftReals, BothPathsBuildTheCheckTablesOrbitTables) {
    DemoPc pc;
    demo::StartProgram();
    demo::BuildOrbitTables();
    soft_reals::BuildOrbitTables();
    for (int i = 1; i <= demo::orbitPoints; ++i) {
        EXPECT_EQ(soft_reals::SineTable()[i], demo::SineTable[i]) << "sine of " << i;
        EXPECT_EQ(soft_reals::CosineTable()[i], demo::CosineTable[i]) << "cosine of " << i;
    }
    struct Check {
        int degrees, sine, cosine;
    };
    for (Check c : {Check{1, 1, 20}, Check{2, 2, 20}, Check{30, 29, 18}, Check{45, 41, 14},
                    Check{90, 59, 0}, Check{91, 58, -1}, Check{179, 1, -21}, Check{180, 0, -21},
                    Check{181, -2, -21}, Check{269, -59, -1}, Check{270, -59, -1},
                    Check{271, -59, 0}, Check{359, -2, 20}, Check{360, 1, 20}}) {
        EXPECT_EQ(soft_reals::SineTable()[c.degrees], c.sine) << c.degrees;
        EXPECT_EQ(soft_reals::CosineTable()[c.degrees], c.cosine) << c.degrees;
    }
    // The sines and cosines as the show narrows them, for every angle.
    for (int i = 1; i <= demo::orbitPoints; ++i) {
        long double angle = i * (long double)3.141592f / 180;
        SoftExtended a = Soft(angle);
        soft_reals::Bits s = soft_reals::Sine({a.significand, a.signExponent});
        soft_reals::Bits c = soft_reals::Cosine({a.significand, a.signExponent});
        EXPECT_EQ(float(Bits(s.signExponent, s.significand)), float(demo::Sine(ShowReal(angle))))
            << i;
        EXPECT_EQ(float(Bits(c.signExponent, c.significand)), float(demo::Cosine(ShowReal(angle))))
            << i;
    }
}

// A digest of the Screen and the star tables after a frame.
struct FrameState {
    std::vector<uint8_t> screen;
    std::vector<uint8_t> stars;
    bool operator==(const FrameState&) const = default;
};

FrameState Capture(DemoPc& pc, const void* stars, size_t starBytes, const void* pool,
                   size_t poolBytes) {
    FrameState state;
    state.screen.resize(64000);
    for (int i = 0; i < 64000; ++i)
        state.screen[size_t(i)] = pc.peek8(0xA000, uint16_t(i));
    const uint8_t* s = static_cast<const uint8_t*>(stars);
    const uint8_t* p = static_cast<const uint8_t*>(pool);
    state.stars.assign(s, s + starBytes);
    state.stars.insert(state.stars.end(), p, p + poolBytes);
    return state;
}

TEST(SoftReals, TheWholeShowHasTheSamePixelsAndStarsOnBothPaths) {
    constexpr int frames = 2000, every = 250;
    for (float seed : {43200.0f, 0.0f, 12345.67f, 86399.99f}) {
        std::vector<FrameState> x87, soft;
        {
            DemoPc pc;
            // Zeroed as a fresh program has them, as soft_reals::StartShow does: a star's first
            // erase is at the place its entry holds, whatever an earlier test left there.
            std::memset(demo::StarTable, 0, sizeof demo::StarTable);
            std::memset(demo::StarPool, 0, sizeof demo::StarPool);
            demo::StartProgram();
            demo::ShowCounters = {};
            demo::StartShow(double(seed));
            for (int frame = 1; frame <= frames; ++frame) {
                demo::StepFrame();
                if (frame % every == 0)
                    x87.push_back(Capture(pc, demo::StarTable, sizeof demo::StarTable,
                                          demo::StarPool, sizeof demo::StarPool));
            }
        }
        {
            DemoPc pc;
            soft_reals::StartShow(double(seed));
            size_t starBytes, poolBytes;
            const void* stars = soft_reals::StarTableBytes(starBytes);
            const void* pool = soft_reals::StarPoolBytes(poolBytes);
            for (int frame = 1; frame <= frames; ++frame) {
                soft_reals::StepFrame();
                if (frame % every == 0)
                    soft.push_back(Capture(pc, stars, starBytes, pool, poolBytes));
            }
        }
        ASSERT_EQ(x87.size(), soft.size());
        for (size_t i = 0; i < x87.size(); ++i) {
            EXPECT_TRUE(x87[i].screen == soft[i].screen)
                << "seed " << seed << ", frame " << (i + 1) * every << ": the pixels differ";
            EXPECT_TRUE(x87[i].stars == soft[i].stars)
                << "seed " << seed << ", frame " << (i + 1) * every << ": the stars differ";
        }
    }
}

} // namespace
} // namespace demo_test

#else

// Without an x87 there is nothing to hold the software reals to here: the x86 builds do it.
TEST(SoftReals, NeedAnX87ToBeComparedWith) {
    GTEST_SKIP() << "no x87 on this host";
}

#endif
