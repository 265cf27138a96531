// The clock, the random generator and the real-number helpers.
#include "tests/demo/demo_pc.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstring>

namespace demo_test {
namespace {

using namespace demo;

// ---- Random numbers ----

// The generator written out independently: seed' = (seed * 16598013 + 12820163) mod 2^24.
uint32_t Step(uint32_t seed) {
    return uint32_t((uint64_t(seed) * 16598013u + 12820163u) % 16777216u);
}

TEST_F(ServicesTest, TheFirstNumberFromTheStartSeed) {
    EXPECT_EQ(double(NextRandom()), 0.705547511577606201171875);
    EXPECT_EQ(double(NextRandom()), Step(11837123) / 16777216.0);
}

TEST_F(ServicesTest, TheSequenceIsExactAndInRange) {
    uint32_t seed = 327680;
    for (int i = 0; i < 5000; ++i) {
        seed = Step(seed);
        float r = NextRandom();
        ASSERT_EQ(double(r), seed / 16777216.0) << "number " << i;
        ASSERT_GE(r, 0.0f);
        ASSERT_LT(r, 1.0f);
    }
}

TEST_F(ServicesTest, StartingAgainStartsTheSequenceAgain) {
    NextRandom();
    StartProgram();
    EXPECT_EQ(double(NextRandom()), 0.705547511577606201171875);
}

// Bits 8..23 of the seed: the XOR of the double's two top words; bits 0..7 kept.
uint32_t Seeded(uint32_t seed, double value) {
    uint64_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    uint32_t w2 = uint32_t(bits >> 32) & 0xFFFF, w3 = uint32_t(bits >> 48);
    return (seed & 0xFF) | (w2 ^ w3) << 8;
}

TEST_F(ServicesTest, SeedingMixesTheTopWordsOfTheDouble) {
    for (double value : {0.0, 43200.0, 45296.78125, -1.5, 86399.99}) {
        StartProgram();
        SeedRandom(value);
        EXPECT_EQ(double(NextRandom()), Step(Seeded(327680, value)) / 16777216.0) << value;
    }
}

TEST_F(ServicesTest, SeedingWithZeroClearsTheMiddleBits) {
    SeedRandom(0.0);
    EXPECT_EQ(double(NextRandom()), 12820163 / 16777216.0) << "seed 0 (the low byte was 0)";
    uint32_t seed = Step(0);
    SeedRandom(0.0);
    EXPECT_EQ(double(NextRandom()), Step(seed & 0xFF) / 16777216.0) << "the low byte stays";
}

// ---- The clock ----

TEST(Clock, SecondsSinceMidnightIsTheDosTimeInHundredths) {
    for (uint32_t hundredths : {0u, 4320000u, 4529678u, 8639999u}) {
        DemoPc pc({}, hundredths);
        StartProgram();
        pc::Registers t = pc.call(0x21, 0x2C00);
        long double expected = ((t.ch() * 60 + t.cl()) * 60 + t.dh()) * 100 + t.dl();
        EXPECT_EQ(SecondsSinceMidnight(), float(expected / 100.0L)) << hundredths;
    }
}

// ---- Reals ----

// A real of the show's arithmetic as the host's long double, which holds it exactly: the
// x87's own format on x86, a quad on arm64.
[[maybe_unused]] long double Exact(long double x) {
    return x;
}
#if defined(DEMO_SOFT_REALS)
long double Exact(SoftExtended x) {
    int exponent = x.signExponent & 0x7FFF; // the finite values these tests give
    long double magnitude = ldexpl((long double)x.significand, exponent - 16383 - 63);
    return (x.signExponent & 0x8000) != 0 ? -magnitude : magnitude;
}
#endif

TEST(Reals, FloorGoesTowardMinusInfinity) {
    struct Case {
        Real value, floor;
    };
    for (Case c : {Case{-0.5, -1}, Case{0.5, 0}, Case{-1, -1}, Case{2.999, 2}, Case{-2.0001, -3},
                   Case{0, 0}, Case{1e20, 1e20}, Case{-32000.25, -32001}, Case{509.999999, 509}})
        EXPECT_EQ(Floor(c.value), c.floor) << double(c.value);
}

TEST_F(ServicesTest, ConversionRoundsToNearestWithTiesToEven) {
    struct Case {
        Real value;
        int32_t result;
    };
    for (Case c :
         {Case{2.5, 2}, Case{3.5, 4}, Case{-2.5, -2}, Case{-3.5, -4}, Case{0.5, 0}, Case{1.5, 2},
          Case{2.4999, 2}, Case{-0.5, 0}, Case{32767.4, 32767}, Case{-32768.5, -32768}}) {
        EXPECT_EQ(RoundToInt16(c.value), c.result) << double(c.value);
        EXPECT_EQ(RoundToInt32(c.value), c.result) << double(c.value);
    }
    EXPECT_EQ(RoundToInt32(Real(2147483646.5)), 2147483646);
    EXPECT_EQ(RoundToInt32(Real(-2147483648.0)), -2147483647 - 1);
}

TEST_F(ServicesTest, ConversionThatDoesNotFitOverflows) {
    for (Real value : {Real(32767.5), Real(-32768.6), Real(1e6), Real(NAN)})
        EXPECT_EQ(ErrorOf([&] { RoundToInt16(value); }), error::overflow) << double(value);
    for (Real value : {Real(2147483647.5), Real(-2147483649.0), Real(1e30)})
        EXPECT_EQ(ErrorOf([&] { RoundToInt32(value); }), error::overflow) << double(value);
}

TEST_F(ServicesTest, NarrowingToSingleAndDividing) {
    EXPECT_EQ(ToSingle(Divide(1, 10)), 0.1f);
    EXPECT_EQ(ErrorOf([] { ToSingle(Real(1e39)); }), error::overflow);
    EXPECT_EQ(Divide(1, 4), Real(0.25));
    EXPECT_EQ(ErrorOf([] { Divide(1, 0); }), error::divisionByZero);
}

TEST(Reals, SineAndCosineAgreeWithTheLibraryToExtendedPrecision) {
    for (int i = -800; i <= 800; ++i) {
        Real x = Real(i) * Real(0.0123456789);
        long double exact = Exact(x), tolerance = 0x1p-61L; // 4 extended ulps of 1
        EXPECT_LE(fabsl(Exact(Sine(x)) - sinl(exact)), tolerance) << exact;
        EXPECT_LE(fabsl(Exact(Cosine(x)) - cosl(exact)), tolerance) << exact;
        EXPECT_EQ(float(Sine(x)), float(sinl(exact))) << "as a single, " << exact;
        EXPECT_EQ(float(Cosine(x)), float(cosl(exact))) << "as a single, " << exact;
    }
    EXPECT_EQ(Sine(0), Real(0));
    EXPECT_EQ(Cosine(0), Real(1));
}

// The show's orbit tables: floor(59 sin) and floor(21 cos) of i degrees with P, the single
// nearest to 3.141592, the angle in extended precision and the sine narrowed to a single.
TEST(Reals, TheOrbitTablesValuesComeOut) {
    const float p = 3.141592f;
    struct Case {
        int degrees, sine, cosine;
    };
    for (Case c : {Case{1, 1, 20}, Case{2, 2, 20}, Case{30, 29, 18}, Case{45, 41, 14},
                   Case{90, 59, 0}, Case{91, 58, -1}, Case{179, 1, -21}, Case{180, 0, -21},
                   Case{181, -2, -21}, Case{269, -59, -1}, Case{270, -59, -1}, Case{271, -59, 0},
                   Case{359, -2, 20}, Case{360, -1, 21}}) {
        Real angle = Real(c.degrees) * Real(p) / Real(180);
        float s = ToSingle(Sine(angle)), co = ToSingle(Cosine(angle));
        EXPECT_EQ(Floor(Real(59) * Real(s)), Real(c.sine)) << c.degrees;
        EXPECT_EQ(Floor(Real(21) * Real(co)), Real(c.cosine)) << c.degrees;
    }
}

} // namespace
} // namespace demo_test
