/*
 * Checks the scalar half type value by value: conversion from and to float, negation, rounding to
 * fewer significand bits, classification, compound arithmetic and stream input and output.
 * Expected results are mostly literal bit patterns, because comparing values would miss the sign
 * of a zero and could not match a NaN. The float-to-half table is also held against HalfReference,
 * which reaches its results by separate arithmetic in double. The tests do not depend on one
 * another or on their order.
 */
#include <zir/core/math/Half.h>

#include "math/HalfReference.h"
#include "support/BitCasts.h"

#include <gtest/gtest.h>

#include <cfenv>
#include <cfloat>
#include <cstdint>
#include <limits>
#include <sstream>

using ZIR::half;
using ZIRTest::floatBits;
using ZIRTest::floatFromBits;
using ZIRTest::halfFromBits;

namespace {

// Converts through a volatile so the compiler cannot fold the conversion away from the flag tests.
std::uint16_t convertWatchingOverflow(float f, bool& overflowed) {
    volatile float in = f;
    // The conditions are sticky, so without this an overflow from an earlier row would be reported
    // for every later one.
    std::feclearexcept(FE_ALL_EXCEPT);
    const half h(in);
    overflowed = std::fetestexcept(FE_OVERFLOW) != 0;
    return h.bits();
}

struct FloatToHalfCase {
    const char* what;
    float in;
    std::uint16_t bits;
    // True only where a finite input becomes an infinity; an input that is already infinite, or a
    // NaN, expects false.
    bool overflow;
};

const float kInf = std::numeric_limits<float>::infinity();

// Ties tell the rounding rule apart: 1 + 5 * 2^-11 lies midway between 0x3c02 and 0x3c03, and
// ties-to-even would pick 0x3c02. The overflow threshold 65520 is likewise the midpoint between
// 65504 and 65536. A NaN whose top ten significand bits are zero gets the lowest one set, since
// 0x7c00 would be an infinity.
const FloatToHalfCase kFloatToHalf[] = {
    {"+0", 0.0f, 0x0000, false},
    {"-0 loses its sign", -0.0f, 0x0000, false},
    {"1", 1.0f, 0x3c00, false},
    {"-1", -1.0f, 0xbc00, false},
    {"0.1", 0.1f, 0x2e66, false},
    {"largest half", 65504.0f, 0x7bff, false},
    {"below the overflow threshold", 65519.0f, 0x7bff, false},
    {"overflow threshold", 65520.0f, 0x7c00, true},
    {"-overflow threshold", -65520.0f, 0xfc00, true},
    {"1e10", 1e10f, 0x7c00, true},
    {"-1e10", -1e10f, 0xfc00, true},
    {"largest float", FLT_MAX, 0x7c00, true},
    {"+infinity", kInf, 0x7c00, false},
    {"-infinity", -kInf, 0xfc00, false},
    {"tie 1 + 2^-11 goes away from zero", 1.00048828125f, 0x3c01, false},
    {"tie -(1 + 2^-11)", -1.00048828125f, 0xbc01, false},
    {"tie 1 + 5 * 2^-11 goes away from zero, not to even", 1.00244140625f, 0x3c03, false},
    {"half exponent 29 rounding up into 30", 32767.0f, 0x7800, false},
    {"half exponent 30", 40000.0f, 0x78e2, false},
    {"smallest normal", 0x1p-14f, 0x0400, false},
    {"largest denormal rounds up to the smallest normal", 0x1.ffcp-15f, 0x0400, false},
    {"2^-24", 0x1p-24f, 0x0001, false},
    {"2^-25 is a tie", 0x1p-25f, 0x0001, false},
    {"just below 2^-25", 0x1.fffffep-26f, 0x0000, false},
    {"2^-26", 0x1p-26f, 0x0000, false},
    {"-2^-25", -0x1p-25f, 0x8001, false},
    {"-2^-26 gives +0", -0x1p-26f, 0x0000, false},
    {"float denormal", 0x1p-140f, 0x0000, false},
    {"quiet NaN", floatFromBits(0x7fc00000u), 0x7e00, false},
    {"NaN with significand 1 keeps being a NaN", floatFromBits(0x7f800001u), 0x7c01, false},
    {"negative NaN keeps its sign and top bits", floatFromBits(0xffe02000u), 0xff01, false},
};

TEST(HalfTest, FloatToHalfEdgesAndOverflowCondition) {
    for (const FloatToHalfCase& c : kFloatToHalf) {
        bool overflowed = false;
        const std::uint16_t bits = convertWatchingOverflow(c.in, overflowed);
        EXPECT_EQ(bits, c.bits) << c.what;
        EXPECT_EQ(overflowed, c.overflow) << c.what;
        // If only this check fails for a row, it is the reference that disagrees with the table
        // and not the conversion.
        EXPECT_EQ(bits, HalfReference::floatToHalf(c.in)) << c.what << " (reference)";
    }
}

TEST(HalfTest, AssignmentFromFloatConvertsAndReturnsTheObject) {
    half h(2.0f);
    half& r = (h = 0.1f);
    EXPECT_EQ(&r, &h);
    // 0.1 is 1.6 * 2^-4: the exponent field is 11, and 0.6 * 1024 = 614.4 rounds to 614, or 0x266,
    // which gives 0x2e66.
    EXPECT_EQ(h.bits(), 0x2e66);
    h = halfFromBits(0x3c00);
    EXPECT_EQ(h.bits(), 0x3c00);
}

TEST(HalfTest, HalfToFloatValues) {
    struct Case {
        std::uint16_t bits;
        // Shares its name with the floatBits function; the initialisers below lie outside the
        // struct and still call the function. For NaNs the pattern is written out: significand 1
        // moves up 13 bits, so 0x7c01 becomes 0x7f802000 and stays signalling.
        std::uint32_t floatBits;
    } const cases[] = {
        {0x0001, floatBits(0x1p-24f)},
        {0x0400, floatBits(0x1p-14f)},
        {0x7bff, floatBits(65504.0f)},
        {0x2e66, floatBits(0.0999755859375f)},
        {0x7e00, 0x7fc00000u},
        {0x7c01, 0x7f802000u},
        {0xfc00, floatBits(-kInf)},
        {0x8000, floatBits(-0.0f)},
        {0x03ff, floatBits(0x1.ff8p-15f)},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(floatBits(float(halfFromBits(c.bits))), c.floatBits) << std::hex << c.bits;
    }
}

TEST(HalfTest, NegationFlipsTheSignBitOfEveryPattern) {
    // Negation has to work on the pattern: going through float would lose the sign, as half(-0.0f)
    // is +0.
    EXPECT_EQ((-half(0.0f)).bits(), 0x8000);
    EXPECT_EQ((-half::posInf()).bits(), 0xfc00);
    EXPECT_EQ((-half::qNan()).bits(), 0xffff);
    EXPECT_EQ((-halfFromBits(0xbc00)).bits(), 0x3c00);
}

TEST(HalfTest, RoundEdges) {
    struct Case {
        std::uint16_t in;
        // The number of significand bits to keep; from 10 upwards the half comes back unchanged.
        // With n = 9, 0x3c01 is midway between 0x3c00 and 0x3c02 and goes up. Unlike conversion
        // from float, rounding to zero keeps the sign, so 0x8001 gives 0x8000.
        unsigned int n;
        std::uint16_t out;
    } const cases[] = {
        {0x3e00, 0, 0x4000},                      // 1.5 -> 2
        {0x3e00, 1, 0x3e00}, {0xbe00, 0, 0xc000}, // -1.5 -> -2
        {0x7bff, 0, 0x7800},                      // would reach infinity: truncated to 32768
        {0xfbff, 3, 0xfb80},                      // truncation keeps the sign
        {0x3c01, 9, 0x3c02}, {0x03ff, 0, 0x0400}, // a denormal carries into the smallest normal
        {0x8001, 0, 0x8000}, {0x1234, 10, 0x1234}, {0x1234, 99, 0x1234},
        {0x7c00, 0, 0x7c00}, {0xfc00, 5, 0xfc00},  {0x7c01, 0, 0x7c01}, // a NaN stays the same NaN
        {0xfe00, 0, 0xfe00},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(halfFromBits(c.in).round(c.n).bits(), c.out)
            << std::hex << c.in << " n=" << std::dec << c.n;
    }
}

TEST(HalfTest, Classification) {
    // One bit per predicate. Every predicate is checked on every row, so a missing bit demands
    // false; a zero, for instance, must be finite but neither normalized nor denormalized.
    enum : unsigned { Fin = 1, Norm = 2, Denorm = 4, Zero = 8, Nan = 16, Inf = 32, Neg = 64 };
    struct Case {
        half h;
        unsigned flags;
    } const cases[] = {
        {halfFromBits(0x0000), Fin | Zero},
        {halfFromBits(0x8000), Fin | Zero | Neg},
        {halfFromBits(0x0001), Fin | Denorm},
        {halfFromBits(0x83ff), Fin | Denorm | Neg},
        {halfFromBits(0x0400), Fin | Norm},
        {halfFromBits(0x7bff), Fin | Norm},
        {half::posInf(), Inf},
        {half::negInf(), Inf | Neg},
        {half::qNan(), Nan},
        {half::sNan(), Nan},
        {halfFromBits(0xfc01), Nan | Neg},
    };
    for (const Case& c : cases) {
        const half& h = c.h;
        SCOPED_TRACE(h.bits());
        EXPECT_EQ(h.isFinite(), (c.flags & Fin) != 0);
        EXPECT_EQ(h.isNormalized(), (c.flags & Norm) != 0);
        EXPECT_EQ(h.isDenormalized(), (c.flags & Denorm) != 0);
        EXPECT_EQ(h.isZero(), (c.flags & Zero) != 0);
        EXPECT_EQ(h.isNan(), (c.flags & Nan) != 0);
        EXPECT_EQ(h.isInfinity(), (c.flags & Inf) != 0);
        EXPECT_EQ(h.isNegative(), (c.flags & Neg) != 0);
    }
    EXPECT_EQ(half::posInf().bits(), 0x7c00);
    EXPECT_EQ(half::negInf().bits(), 0xfc00);
    // The top significand bit, 0x200, is what separates the two: set in 0x7fff for the quiet NaN,
    // clear in 0x7dff for the signalling one.
    EXPECT_EQ(half::qNan().bits(), 0x7fff);
    EXPECT_EQ(half::sNan().bits(), 0x7dff);
}

// Each operator is tried with a half and with a float on the right. Near 2048 halves are 2 apart,
// so 2048 + 1 is a tie between 0x6800 and 0x6801 and goes to the latter.
TEST(HalfTest, CompoundOperatorsWorkInFloatAndRoundOnce) {
    half a(1.0f);
    half& r = (a += half(2.0f));
    EXPECT_EQ(&r, &a);
    EXPECT_EQ(a.bits(), 0x4200);
    a /= 0.0f;
    EXPECT_EQ(a.bits(), 0x7c00);

    struct Case {
        const char* what;
        float lhs;
        float rhs;
        char op;
        std::uint16_t bits;
    } const cases[] = {
        {"1 - 1 gives +0", 1.0f, 1.0f, '-', 0x0000},
        {"1 - 3, object on the left", 1.0f, 3.0f, '-', 0xc000},
        {"1 / 4, object on the left", 1.0f, 4.0f, '/', 0x3400},
        {"3 * -2", 3.0f, -2.0f, '*', 0xc600},
        {"2048 + 1 is a tie, goes away", 2048.0f, 1.0f, '+', 0x6801},
        {"60000 * 2 overflows", 60000.0f, 2.0f, '*', 0x7c00},
        {"-1 / 0", -1.0f, 0.0f, '/', 0xfc00},
    };
    for (const auto& c : cases) {
        // Two copies, because the operator changes its left operand. Every operand in the table is
        // exact as a half, so both overloads must reach the same bits.
        half byHalf(c.lhs);
        half byFloat(c.lhs);
        const half rhs(c.rhs);
        switch (c.op) {
        case '+':
            byHalf += rhs;
            byFloat += c.rhs;
            break;
        case '-':
            byHalf -= rhs;
            byFloat -= c.rhs;
            break;
        case '*':
            byHalf *= rhs;
            byFloat *= c.rhs;
            break;
        case '/':
            byHalf /= rhs;
            byFloat /= c.rhs;
            break;
        }
        EXPECT_EQ(byHalf.bits(), c.bits) << c.what;
        EXPECT_EQ(byFloat.bits(), c.bits) << c.what;
    }

    // A float operand takes part at full precision; the same operand as a half is 2^-11.
    const float justBelow = 0x1.ffep-12f; // 2^-11 - 2^-23
    half b(1.0f);
    b += justBelow; // 1 + 2^-11 - 2^-23 is exact in float and below the tie
    EXPECT_EQ(b.bits(), 0x3c00);
    half c(1.0f);
    // justBelow needs eleven fraction bits and a half has ten, so converting it is itself a tie
    // and gives 2^-11.
    c += half(justBelow); // 1 + 2^-11: the tie, away from zero
    EXPECT_EQ(c.bits(), 0x3c01);
}

// The text shows the value the half holds and not the decimal it was made from. The default
// precision of 6 shortens 0.0999755859375 to 0.0999756, and the precision of 12 set further down
// prints it in full, so the stream's own settings must apply.
TEST(HalfTest, StreamInsertionPrintsTheFloatValue) {
    struct Case {
        half h;
        const char* text;
    } const cases[] = {
        {half(0.1f), "0.0999756"},
        {half(-2.5f), "-2.5"},
        {half::posInf(), "inf"},
        {halfFromBits(0x8000), "-0"},
    };
    for (const Case& c : cases) {
        std::ostringstream os;
        os << c.h;
        EXPECT_EQ(os.str(), c.text);
    }
    std::ostringstream os;
    os.precision(12);
    os << half(0.1f) << ' ' << half(65504.0f);
    EXPECT_EQ(os.str(), "0.0999755859375 65504");
}

// The text is read as a float and then converted by the usual rules: "-0" loses its sign, and
// "65520" is a good float, so extraction succeeds although the half becomes an infinity.
TEST(HalfTest, StreamExtractionConverts) {
    struct Case {
        const char* text;
        std::uint16_t bits;
    } const cases[] = {
        {"0.1", 0x2e66},
        {"-0", 0x0000},
        {"65520", 0x7c00},
        {"-1.00048828125", 0xbc01},
    };
    for (const Case& c : cases) {
        std::istringstream is(c.text);
        half h;
        EXPECT_TRUE(static_cast<bool>(is >> h)) << c.text;
        EXPECT_EQ(h.bits(), c.bits) << c.text;
    }
    // Two values in a chain: the operator must return the stream and stop at the end of the first
    // number.
    std::istringstream is("1.5 -2");
    half x, y;
    is >> x >> y;
    EXPECT_EQ(x.bits(), 0x3e00);
    EXPECT_EQ(y.bits(), 0xc000);
}

// Extracting into a float can store a value even on failure, 0 for "abc" for example, so the half
// may be assigned only after success. "1e999" fails because it is beyond float, unlike 65520,
// which is only beyond half.
TEST(HalfTest, FailedExtractionSetsFailAndLeavesTheHalf) {
    for (const char* text : {"abc", "", "1e999"}) {
        std::istringstream is(text);
        // A start value other than zero makes an unwanted store visible: 3 is 0x4200 and must
        // still be there afterwards.
        half h(3.0f);
        is >> h;
        EXPECT_TRUE(is.fail()) << text;
        EXPECT_EQ(h.bits(), 0x4200) << text;
    }
}

} // namespace
