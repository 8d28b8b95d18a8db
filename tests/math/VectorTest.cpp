/*
 * Fixes the behaviour of the float, int, size and bool vectors, from layout and the set of
 * permitted operators, checked while compiling, to arithmetic, geometry, ordering and text. Many
 * tests walk a table of inputs and expected results. Float results are often compared as bit
 * strings, because == takes +0 for -0 and rejects a NaN that was expected. The tests share no
 * state.
 */
#include <zir/core/exceptions/InternalException.h>
#include <zir/core/math/Vector.h>

#include "VectorTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <iomanip>
#include <limits>
#include <sstream>
#include <type_traits>

using namespace ZIR;
using ZIRTest::bitString;
using ZIRTest::floatBits;
using ZIRTest::floatFromBits;
using ZIRTest::kInf;
using ZIRTest::kNaN;
using ZIRTest::text;

namespace {

// ---- layout and interface -------------------------------------------------------------------

template <class V, class T, std::size_t N> constexpr bool plainVector() {
    // The alignment must be that of one component, so a float4 is not 16-byte aligned by itself
    // and a caller of the SSE batch forms has to ask for that with alignas.
    return std::is_trivially_copyable<V>::value && std::is_standard_layout<V>::value &&
           sizeof(V) == N * sizeof(T) && alignof(V) == alignof(T) && V::dimension == N;
}
static_assert(plainVector<float2, float, 2>() && plainVector<float3, float, 3>() &&
                  plainVector<float4, float, 4>(),
              "");
static_assert(plainVector<int2, int, 2>() && plainVector<int3, int, 3>() && plainVector<int4, int, 4>(), "");
static_assert(plainVector<size2, std::size_t, 2>() && plainVector<size3, std::size_t, 3>() &&
                  plainVector<size4, std::size_t, 4>(),
              "");
static_assert(plainVector<bool2, bool, 2>() && plainVector<bool3, bool, 3>() && plainVector<bool4, bool, 4>(),
              "");

using namespace ZIRTest;

// A scalar never becomes a vector: no scalar on the right, no division by a scalar.
static_assert(!std::is_convertible<float, float2>::value && !std::is_convertible<int, int3>::value, "");
static_assert(HasTimes<float, float3>::value && !HasTimes<float3, float>::value, "");
// The mixed forms are left out on purpose: to divide by s, a caller multiplies by 1 / s from the
// left or uses *= with a scalar.
static_assert(!HasDivide<float2, float>::value && !HasPlus<float2, float>::value, "");
static_assert(!HasUnaryMinus<float2>::value && !HasUnaryMinus<int2>::value, "");
// Of the ordering operators only < exists. A caller who needs a > b writes b < a, which also keeps
// the NaN rule in one place.
static_assert(!HasGreater<float2, float2>::value && !HasLessEqual<int2, int2>::value &&
                  !HasGreaterEqual<size2, size2>::value,
              "");
// Each family has the operators that suit its values and no others: % for int and size, no
// subtraction for size, only the comparisons for bool, dot for float alone.
static_assert(HasModulo<int2, int2>::value && HasModulo<size2, size2>::value &&
                  !HasModulo<float2, float2>::value,
              "");
static_assert(HasMinus<int4, int4>::value && !HasMinus<size4, size4>::value, "");
static_assert(!HasPlus<bool2, bool2>::value && HasLess<bool2, bool2>::value && HasEqual<bool3, bool3>::value,
              "");
static_assert(HasDot<float4>::value && !HasDot<int2>::value && !HasDot<size3>::value, "");
static_assert(!HasTimes<float, int2>::value, "");

TEST(VectorTypes, ConstructionAndAccess) {
    EXPECT_EQ(bitString(float3()), bitString(float3(0.0f, 0.0f, 0.0f)));
    EXPECT_TRUE(bool4() == bool4(false, false, false, false));
    EXPECT_TRUE(size2() == size2(0, 0));
    EXPECT_TRUE(int3(5) == int3(5, 5, 5));
    // A fill copies the value with its sign, so both components are -0.
    EXPECT_EQ(bitString(float2(-0.0f)), bitString(float2(-0.0f, -0.0f)));

    float4 v(1, 2, 3, 4);
    EXPECT_EQ(v.x, 1.0f);
    EXPECT_EQ(v.w, 4.0f);
    // Indexing and the named members reach the same storage, so a write to [2] must show in z.
    v[2] = 7;
    EXPECT_EQ(v.z, 7.0f);
    EXPECT_EQ(v.begin(), &v.x);
    EXPECT_EQ(v.end() - v.begin(), 4);
    EXPECT_EQ(v.size(), 4u);
    const int2 c(3, -4);
    EXPECT_EQ(c[1], -4);
    EXPECT_EQ(*(c.end() - 1), -4);
    float2 a(1, 2);
    float2& r = (a = float2(5, 6));
    EXPECT_EQ(&r, &a);
    EXPECT_TRUE(a == float2(5, 6));
}

TEST(VectorTypes, DimensionsAreDataSymbols) {
    // Taking the address needs the definition in the library.
    const std::size_t* dims[] = {&float2::dimension, &float3::dimension, &float4::dimension,
                                 &int2::dimension,   &int3::dimension,   &int4::dimension,
                                 &size2::dimension,  &size3::dimension,  &size4::dimension,
                                 &bool2::dimension,  &bool3::dimension,  &bool4::dimension};
    // The table lists sizes 2, 3 and 4 for each family in turn, so index 7, size3, gives 2 + 7 % 3
    // = 3.
    for (std::size_t i = 0; i < 12; ++i)
        EXPECT_EQ(*dims[i], 2 + i % 3);
}

// ---- arithmetic -----------------------------------------------------------------------------

TEST(VectorArithmetic, IntWrapsTruncatesAndKeepsDividendSign) {
    const int maxInt = std::numeric_limits<int>::max();
    const int minInt = std::numeric_limits<int>::min();
    // Overflow of a plain int is undefined in C++, yet these operators promise two's complement
    // wrapping, so the largest int plus 1 is the smallest.
    EXPECT_TRUE(int2(maxInt, 0) + int2(1, 0) == int2(minInt, 0));
    EXPECT_TRUE(int2(minInt, 5) - int2(1, 7) == int2(maxInt, -2));
    // 65536 * 65536 is 2^32, whose low 32 bits are all zero.
    EXPECT_TRUE(int2(65536, -3) * int2(65536, 4) == int2(0, -12));
    // Quotients are cut toward zero, so -7 / 2 is -3 and not -4. The remainder follows from that:
    // -7 - (-3 * 2) = -1, with the sign of the dividend.
    EXPECT_TRUE(int2(-7, 7) / int2(2, -2) == int2(-3, -3));
    EXPECT_TRUE(int2(-7, 7) % int2(2, -2) == int2(-1, 1));
    EXPECT_TRUE(int4(1, 2, 3, 4) - int4(4, 3, 2, 1) == int4(-3, -1, 1, 3));
    int3 a(10, 20, 30);
    int3& r = (a %= int3(3, 7, 30));
    EXPECT_EQ(&r, &a);
    EXPECT_TRUE(a == int3(1, 6, 0));
    // Adding gives (2, 7, 1), multiplying gives (4, 21, 4), and dividing by the same vector leads
    // back to (2, 7, 1).
    a += int3(1, 1, 1);
    a *= int3(2, 3, 4);
    a /= int3(2, 3, 4);
    EXPECT_TRUE(a == int3(2, 7, 1));
}

TEST(VectorArithmetic, SizeIsUnsignedModulo64) {
    const std::size_t maxSize = std::numeric_limits<std::size_t>::max();
    EXPECT_TRUE(size2(maxSize, 1) + size2(1, 1) == size2(0, 2));
    EXPECT_TRUE(size2(7, 9) % size2(2, 4) == size2(1, 1));
    EXPECT_TRUE(size3(maxSize, 10, 9) / size3(2, 3, 10) == size3(maxSize / 2, 3, 0));
    // 2^63 * 2 is 2^64, which wraps to 0. The shift by 63 needs a 64-bit size_t.
    EXPECT_TRUE(size2(std::size_t(1) << 63, 3) * size2(2, 5) == size2(0, 15));
}

TEST(VectorArithmetic, IntegerDivisionChecksItsDivisors) {
    int2 a(7, 8);
    EXPECT_THROW(a /= int2(1, 0), InternalException);
    EXPECT_TRUE(a == int2(7, 8)); // nothing divided before the check
    EXPECT_THROW(a % int2(0, 1), InternalException);
    // The quotient would be 2^31, one more than an int can hold, so this pair is refused like a
    // zero divisor.
    EXPECT_THROW(int2(std::numeric_limits<int>::min(), 0) / int2(-1, 1), InternalException);
    // The remainder would be 0 in mathematics, but C++ leaves it undefined when the quotient does
    // not fit, so % needs the same check.
    EXPECT_THROW(int4(std::numeric_limits<int>::min()) % int4(-1), InternalException);
    EXPECT_THROW(size3(1, 2, 3) / size3(1, 2, 0), InternalException);
    EXPECT_THROW(size2(1, 2) % size2(0, 0), InternalException);
    // The smallest int and -1 both occur here, but in different components. The check has to go
    // pair by pair, or it would refuse this valid division.
    EXPECT_TRUE(int2(std::numeric_limits<int>::min(), 9) / int2(1, -1) ==
                int2(std::numeric_limits<int>::min(), -9));
}

TEST(VectorArithmetic, FloatIsOneIeeeOperationPerComponent) {
    // -2 + 2 and 0.5 - 0.5 both cancel to +0.
    EXPECT_EQ(bitString(float3(1, -2, 0.5f) + float3(0.25f, 2, -0.5f)), bitString(float3(1.25f, 0, 0)));
    // -0 minus +0 stays -0, which == could not tell from +0.
    EXPECT_EQ(bitString(float2(-0.0f, 3) - float2(0.0f, 5)), bitString(float2(-0.0f, -2)));
    EXPECT_EQ(bitString(float2(0.1f, 3) * float2(3, -0.0f)), bitString(float2(0.1f * 3.0f, -0.0f)));
    // Unlike the integer families, float division by zero does not throw: 1 / 0 is infinity and 0
    // / 0 is NaN.
    const float2 q = float2(1, 0) / float2(0, 0);
    EXPECT_EQ(q.x, kInf);
    EXPECT_TRUE(std::isnan(q.y));
    EXPECT_EQ(floatBits((float2(-1, 1) / float2(0, -0.0f)).y), floatBits(-kInf));
    // scalar on the left only; the compound form in place
    EXPECT_EQ(bitString(2.0f * float4(1, -0.0f, 3, kInf)), bitString(float4(2, -0.0f, 6, kInf)));
    float3 a(1, 2, 3);
    float3& r = (a *= 0.5f);
    EXPECT_EQ(&r, &a);
    EXPECT_TRUE(a == float3(0.5f, 1, 1.5f));
    // Subtracting leaves zeros, adding gives (4, 8, 16), dividing gives (2, 2, 2), and multiplying
    // by 3 gives 6 in each component.
    a -= float3(0.5f, 1, 1.5f);
    a += float3(4, 8, 16);
    a /= float3(2, 4, 8);
    a *= float3(3, 3, 3);
    EXPECT_TRUE(a == float3(6, 6, 6));
}

// ---- geometry -------------------------------------------------------------------------------

TEST(VectorGeometry, DotAndNormAccumulateInIndexOrderFromPlusZero) {
    EXPECT_EQ(dot(float3(1, 2, 3), float3(4, 5, 6)), 32.0f);
    EXPECT_EQ(norm(float2(3, 4)), 5.0f);
    EXPECT_EQ(floatBits(dot(float2(-0.0f, -0.0f), float2(1, 1))), floatBits(0.0f)); // +0 + -0 is +0
    EXPECT_EQ(dot(float4(1e8f, 1, -1e8f, 1), float4(1, 1, 1, 1)), 1.0f); // left to right, no pairing
    EXPECT_EQ(norm(float2(1e20f, 0)), kInf);                             // no scaling against overflow
    EXPECT_EQ(norm(float3(1e-23f, 0, 0)), 0.0f);                         // the square underflows
    // (1 + 2^-12)^2 rounds to 1 + 2^-11 (ties to even): the unfused sum is 0, a fused one 2^-24.
    const float e = opaque(1.0f + std::ldexp(1.0f, -12));
    const float twoE = opaque(1.0f + std::ldexp(1.0f, -11));
    EXPECT_EQ(std::fma(e, e, -twoE), std::ldexp(1.0f, -24)); // the case tells fused from unfused
    // The first product is exactly -twoE. e * e then rounds to twoE and the sum is +0, while a
    // fused step would leave 2^-24.
    EXPECT_EQ(floatBits(dot(float2(1, e), float2(-twoE, e))), floatBits(0.0f));
}

TEST(VectorGeometry, NormalizeMultipliesByTheReciprocal) {
    // The factor is 1 / norm, or 0 when the norm is 0. 1e-30 squared underflows, so its norm is 0
    // and the component becomes 0 with its sign kept. 1e20 squared overflows, so the factor is 1 /
    // inf = 0. An infinite component gives inf * 0 = NaN, and a NaN makes the factor, and so the
    // whole vector, NaN.
    struct Case {
        const char* what;
        float2 in, out;
    } cases[] = {
        {"3-4-5", float2(3, 4), float2(3.0f * (1.0f / 5.0f), 4.0f * (1.0f / 5.0f))},
        // y / n would round to 0x3f7c844f: the reciprocal is formed once and multiplied
        {"1-6 reciprocal", float2(1, 6), float2(floatFromBits(0x3e285835u), floatFromBits(0x3f7c8450u))},
        {"5-5 reciprocal", float2(5, 5), float2(floatFromBits(0x3f3504f4u))},
        {"signed zeros stay", float2(0.0f, -0.0f), float2(0.0f, -0.0f)},
        {"vanishing squares", float2(1e-30f, 0), float2(0.0f, 0.0f)},
        {"vanishing, signs kept", float2(-1e-30f, 1e-30f), float2(-0.0f, 0.0f)},
        {"infinite norm", float2(1e20f, -1), float2(0.0f, -0.0f)},
        {"infinite component", float2(kInf, -1), float2(kNaN, -0.0f)},
        {"NaN component", float2(kNaN, 1), float2(kNaN, kNaN)},
    };
    for (const Case& c : cases) {
        // normalize changes its argument, so each case works on a copy of the input.
        float2 v = c.in;
        normalize(v);
        EXPECT_EQ(bitString(v), bitString(c.out)) << c.what;
    }
    float4 n(1, 2, 3, kNaN);
    normalize(n);
    EXPECT_EQ(bitString(n), bitString(float4(kNaN)));
    float3 u(2, 3, 6);
    normalize(u);
    // The squares 4 + 9 + 36 add up to 49, so the norm is exactly 7 and the one rounded reciprocal
    // decides the result.
    const float r = 1.0f / 7.0f;
    EXPECT_EQ(bitString(u), bitString(float3(2 * r, 3 * r, 6 * r)));
}

TEST(VectorGeometry, CrossRoundsEachProductThenTheDifference) {
    EXPECT_TRUE(cross(float3(1, 0, 0), float3(0, 1, 0)) == float3(0, 0, 1));
    // Swapping the operands flips the sign of the result.
    EXPECT_TRUE(cross(float3(0, 1, 0), float3(1, 0, 0)) == float3(0, 0, -1));
    // The components are 2 * 6 - 3 * 5, 3 * 4 - 1 * 6 and 1 * 5 - 2 * 4.
    EXPECT_TRUE(cross(float3(1, 2, 3), float3(4, 5, 6)) == float3(-3, 6, -3));
    // e * e rounds to 1 + 2^-11: the unfused difference is exactly 0 (fused, it would be 2^-24)
    const float e = opaque(1.0f + std::ldexp(1.0f, -12));
    const float twoE = opaque(1.0f + std::ldexp(1.0f, -11));
    // x is e * e - 1 * twoE; y and z are differences of zero products and give +0.
    EXPECT_EQ(bitString(cross(float3(0, e, 1), float3(0, twoE, e))), bitString(float3(0, 0, 0)));
}

// ---- comparison -----------------------------------------------------------------------------

TEST(VectorComparison, EqualityIsIeeePerComponent) {
    EXPECT_TRUE(float2(0.0f, 0) == float2(-0.0f, 0));
    EXPECT_FALSE(float2(kNaN, 1) == float2(kNaN, 1));
    // != has to be the exact negation of ==, so a vector holding a NaN differs even from itself.
    EXPECT_TRUE(float2(kNaN, 1) != float2(kNaN, 1));
    EXPECT_FALSE(float3(1, 2, 3) != float3(1, 2, 3));
    EXPECT_TRUE(int4(1, 2, 3, 4) != int4(1, 2, 3, 5));
    EXPECT_TRUE(size3(1, 2, 3) == size3(1, 2, 3));
    EXPECT_TRUE(bool3(true, false, true) != bool3(true, false, false));
}

TEST(VectorComparison, LessIsLexicographicAndSkipsNaNPairs) {
    // A NaN pair decides nothing and the next pair is looked at, so (NaN, 1) < (0, 2) holds
    // through 1 < 2. The order is then not transitive: (1, 0) < (NaN, 1) and (NaN, 1) < (0, 2)
    // hold, but (1, 0) < (0, 2) does not. Vectors with NaN are therefore unfit as keys of a sorted
    // container.
    struct Case {
        float2 a, b;
        bool less;
    } floats[] = {
        {float2(1, 2), float2(1, 3), true},          {float2(1, 3), float2(2, 0), true},
        {float2(2, 0), float2(1, 9), false},         {float2(1, 2), float2(1, 2), false},
        {float2(kNaN, 1), float2(0, 2), true},       {float2(0, 2), float2(kNaN, 1), false},
        {float2(kNaN, 1), float2(kNaN, 1), false},   {float2(-0.0f, 0), float2(0.0f, 0), false},
        {float2(-kInf, 5), float2(-1e38f, 0), true},
    };
    for (const Case& c : floats)
        EXPECT_EQ(c.a < c.b, c.less) << c.a << " < " << c.b;

    EXPECT_TRUE(int2(1, 2) < int2(1, 3));
    EXPECT_TRUE(int2(1, 3) < int2(2, 0));
    EXPECT_FALSE(int2(2, 0) < int2(1, 9));
    EXPECT_TRUE(int3(-1, 0, 0) < int3(0, 0, 0)); // signed
    EXPECT_FALSE(int4(7, 7, 7, 7) < int4(7, 7, 7, 7));
    // Read as a signed number the largest size would be -1, and the result would turn round.
    EXPECT_TRUE(size2(1, 0) < size2(std::numeric_limits<std::size_t>::max(), 0)); // unsigned
    EXPECT_TRUE(bool2(false, true) < bool2(true, false));
    EXPECT_FALSE(bool4(true) < bool4(true));
    EXPECT_TRUE(float4(1, 2, 3, 4) < float4(1, 2, 3, 5));
}

TEST(VectorComparison, MinMaxReplaceOnlyOnOrderedComparison) {
    // A component is replaced when the other one compares strictly greater, or less for min.
    // Comparisons with NaN are false and the two zeros are equal, so in both cases the old
    // component stays, sign included. This differs from std::fmax, which prefers the number to the
    // NaN.
    struct Case {
        const char* what;
        float2 self, other;
        bool max;
        float2 expect;
    } cases[] = {
        {"max NaN self", float2(kNaN, 1), float2(0, 2), true, float2(kNaN, 2)},
        {"max NaN other", float2(0, 1), float2(kNaN, 0), true, float2(0, 1)},
        {"min NaN other", float2(3, 1), float2(kNaN, 0), false, float2(3, 0)},
        {"min NaN self", float2(kNaN, 1), float2(-5, 2), false, float2(kNaN, 1)},
        {"max +0 keeps", float2(0.0f, -0.0f), float2(-0.0f, 0.0f), true, float2(0.0f, -0.0f)},
        {"min +0 keeps", float2(0.0f, -0.0f), float2(-0.0f, 0.0f), false, float2(0.0f, -0.0f)},
        {"max infinities", float2(-kInf, 1), float2(kInf, -kInf), true, float2(kInf, 1)},
    };
    for (const Case& c : cases) {
        float2 v = c.self;
        if (c.max)
            v.max(c.other);
        else
            v.min(c.other);
        EXPECT_EQ(bitString(v), bitString(c.expect)) << c.what;
    }
    float4 v(1, 5, 3, 7);
    // Each component is decided by itself, unlike <, so the result can mix both operands: 2 and 8
    // come from the argument, 5 from v.
    v.max(float4(2, 4, 3, 8));
    EXPECT_TRUE(v == float4(2, 5, 3, 8));
    float3 u(1, 5, 3);
    u.min(float3(2, 4, -3));
    EXPECT_TRUE(u == float3(1, 4, -3));
}

// ---- text forms and powers of two -----------------------------------------------------------

TEST(VectorText, BracketedComponentsWithTheStreamsInserters) {
    EXPECT_EQ(text(float2(1.5f, -2)), "(1.5, -2)");
    EXPECT_EQ(text(float4(0.5f, 1, 2, 3)), "(0.5, 1, 2, 3)");
    EXPECT_EQ(text(float3(kInf, -0.0f, 0.1f)), "(inf, -0, 0.1)");
    EXPECT_EQ(text(int2(-1, 7)), "(-1, 7)");
    EXPECT_EQ(text(int3(1, 2, 3)), "(1, 2, 3)");
    // The smallest int is written as a difference because 2147483648 does not fit an int literal.
    EXPECT_EQ(text(int4(-2147483647 - 1, 0, 1, 2)), "(-2147483648, 0, 1, 2)");
    EXPECT_EQ(text(size3(1, 2, 3)), "(1, 2, 3)");
    EXPECT_EQ(text(size2(18446744073709551615u, 0)), "(18446744073709551615, 0)");
    EXPECT_EQ(text(size4(4)), "(4, 4, 4, 4)");
    EXPECT_EQ(text(bool2(true, false)), "(1, 0)");
    EXPECT_EQ(text(bool3(false)), "(0, 0, 0)");
    EXPECT_EQ(text(bool4(true, false, true, true)), "(1, 0, 1, 1)");

    std::ostringstream os;
    // setw applies to the next insertion alone, so the opening bracket is padded to four
    // characters and the numbers are not. boolalpha and the precision stay set, so 3.14159 prints
    // as 3.14.
    os << std::boolalpha << bool2(true, false) << std::setw(4) << int2(1, 2) << std::setprecision(3)
       << float2(3.14159f, 2);
    EXPECT_EQ(os.str(), "(true, false)   (1, 2)(3.14, 2)"); // the width goes to "("
}

TEST(VectorText, FloatContainerEndsEveryElementWithASpace) {
    std::vector<float, ZIRAllocator<float>> v;
    EXPECT_EQ(text(v), "");
    v.push_back(1);
    v.push_back(2.5f);
    // The space ends each element and does not merely separate them, so the last one has it too,
    // while an empty container prints nothing.
    EXPECT_EQ(text(v), "1 2.5 ");
}

TEST(PowerOfTwo, NextAndIs) {
    // Zero counts as a power of two here and is its own next one, so a caller who needs a nonzero
    // size has to test for that. Above 2^31 the next power would be 2^32, which does not fit 32
    // bits, and the result is 0: 2147483649 gives 0, while 2147483648 still gives itself.
    struct Case {
        unsigned int n, next;
        bool is;
    } cases[] = {
        {0, 0, true},
        {1, 1, true},
        {2, 2, true},
        {3, 4, false},
        {6, 8, false},
        {4096, 4096, true},
        {4097, 8192, false},
        {2147483647u, 2147483648u, false},
        {2147483648u, 2147483648u, true},
        {2147483649u, 0, false},
        {4294967295u, 0, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(nextPowerOfTwo(c.n), c.next) << c.n;
        EXPECT_EQ(isPowerOfTwo(c.n), c.is) << c.n;
    }
}

} // namespace
