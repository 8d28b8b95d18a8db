/*
 * Pins down the matrix types at compile time, where a changed layout or an unwanted operator stops
 * the build, and then at run time through access, products, sums, ordering and text. Small whole
 * numbers give exact results, so == is enough for them; where the sign of a zero or the rounding
 * of a sum matters, bit patterns are compared instead. The tests share no state and can run in any
 * order.
 */
#include <zir/core/math/Matrix.h>

#include "VectorTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <type_traits>

using namespace ZIR;
using namespace ZIRTest;

namespace {

// The sizeof term rules out padding and hidden members: a 3x3 matrix has to be exactly nine
// floats, so its elements can be walked as one flat array.
template <class M, std::size_t N> constexpr bool plainMatrix() {
    return std::is_trivially_copyable<M>::value && std::is_standard_layout<M>::value &&
           sizeof(M) == N * N * sizeof(float) && M::rows == N && M::columns == N && M::size == N * N;
}
static_assert(plainMatrix<float2x2, 2>() && plainMatrix<float3x3, 3>() && plainMatrix<float4x4, 4>(), "");
// A scalar never becomes a matrix: s * A only, no A * s, no unary minus, no vector * matrix.
static_assert(!std::is_convertible<float, float2x2>::value, "");
static_assert(HasTimes<float, float3x3>::value && !HasTimes<float3x3, float>::value, "");
static_assert(!HasUnaryMinus<float4x4>::value && !HasTimes<float2, float2x2>::value, "");
static_assert(!HasTimes<float2x2, float3>::value && !HasGreater<float2x2, float2x2>::value, "");

// Fills in storage order, row by row, so {1, 2, 3, 4} becomes [[1, 2], [3, 4]]. Nothing checks the
// length: a short list leaves zeros at the end, and a list longer than the matrix would write past
// it.
template <class M> M fromElements(std::initializer_list<float> e) {
    M m(0.0f);
    std::size_t i = 0;
    for (float f : e)
        m.begin()[i++] = f;
    return m;
}

TEST(MatrixTypes, IdentityFillAndRowMajorAccess) {
    const float4x4 id;
    // Bits are compared because a -0 off the diagonal would pass an == test.
    for (std::size_t r = 0; r < 4; ++r)
        for (std::size_t c = 0; c < 4; ++c)
            EXPECT_EQ(floatBits(id(r, c)), floatBits(r == c ? 1.0f : 0.0f)) << r << "," << c;
    const float4x4 fill(2.5f);
    for (float e : fill)
        EXPECT_EQ(e, 2.5f);
    EXPECT_EQ(fill.end() - fill.begin(), 16);
    EXPECT_EQ(text(float3x3()), "[ [1, 0, 0], [0, 1, 0], [0, 0, 1] ]");

    // The default is the identity, so after the next write m is [[1, 2], [0, 1]] and m * (1, 1) is
    // (1 + 2, 0 + 1) = (3, 1).
    float2x2 m;
    m(0, 1) = 2;
    EXPECT_EQ(m.begin()[1], 2.0f);
    EXPECT_TRUE(m * float2(1, 1) == float2(3, 1));
    float3x3 k(0.0f);
    // Row 2, column 1 lies at 2 * 3 + 1 = 7 in row-major order.
    k(2, 1) = 7;
    EXPECT_EQ(k.begin()[7], 7.0f);

    // Taking the addresses needs the constants to be defined objects, not just values known at
    // compile time.
    const std::size_t* constants[] = {&float2x2::rows, &float2x2::columns, &float2x2::size,
                                      &float3x3::rows, &float3x3::columns, &float3x3::size,
                                      &float4x4::rows, &float4x4::columns, &float4x4::size};
    const std::size_t expected[] = {2, 2, 4, 3, 3, 9, 4, 4, 16};
    for (std::size_t i = 0; i < 9; ++i)
        EXPECT_EQ(*constants[i], expected[i]);
}

TEST(MatrixArithmetic, ProductsMultiplyFromTheRight) {
    const float2x2 a = fromElements<float2x2>({1, 2, 3, 4});
    // On the right, b swaps the columns of a; on the left it would swap the rows, which tells the
    // two orders apart.
    const float2x2 b = fromElements<float2x2>({0, 1, 1, 0});
    const float2x2 ab = fromElements<float2x2>({2, 1, 4, 3});
    EXPECT_TRUE(a * b == ab);
    float2x2 c = a;
    float2x2& r = (c *= b);
    EXPECT_EQ(&r, &c);
    EXPECT_TRUE(c == ab); // not b * a = [[3, 4], [1, 2]]
    c = a;
    // Both operands are the same object, so the product must not read elements it has already
    // overwritten. The first row is 1 * 1 + 2 * 3 = 7 and 1 * 2 + 2 * 4 = 10.
    c *= c;
    EXPECT_TRUE(c == fromElements<float2x2>({7, 10, 15, 22}));

    const float3x3 p = fromElements<float3x3>({1, 2, 3, 4, 5, 6, 7, 8, 9});
    const float3x3 q = fromElements<float3x3>({9, 8, 7, 6, 5, 4, 3, 2, 1});
    EXPECT_TRUE(p * q == fromElements<float3x3>({30, 24, 18, 84, 69, 54, 138, 114, 90}));
    EXPECT_TRUE(p * float3(1, 0, -1) == float3(-2, -2, -2));

    float4x4 s(0.0f); // a cyclic shift of the components
    // Row i has its one in column i + 1, and row 3 wraps to column 0, so each component takes the
    // value of the next. Four shifts give the identity back.
    s(0, 1) = s(1, 2) = s(2, 3) = s(3, 0) = 1;
    EXPECT_TRUE(s * float4(1, 2, 3, 4) == float4(2, 3, 4, 1));
    EXPECT_TRUE(s * s * s * s == float4x4());
    float4x4 t = s;
    t *= s;
    EXPECT_TRUE(t * float4(1, 2, 3, 4) == float4(3, 4, 1, 2));
}

TEST(MatrixArithmetic, ProductsAreRoundedTermByTermFromPlusZero) {
    // terms all -0: the sums start from +0, so every element is +0
    const float2x2 negativeZero(-0.0f);
    EXPECT_EQ(bitString(negativeZero * float2x2()), bitString(float2x2(0.0f)));
    EXPECT_EQ(bitString(negativeZero * float2(1, 1)), bitString(float2(0.0f, 0.0f)));
    EXPECT_EQ(bitString(float3x3(-0.0f) * float3(2, 3, 4)), bitString(float3(0.0f)));

    // (1 + 2^-12)^2 rounds to 1 + 2^-11: unfused, the element is exactly 0 (fused, 2^-24)
    const float e = opaque(1.0f + std::ldexp(1.0f, -12));
    const float twoE = opaque(1.0f + std::ldexp(1.0f, -11));
    const float2x2 a = fromElements<float2x2>({1, e, e, 1});
    // Element (0, 0) is 1 * -twoE + e * e, which cancels exactly once e * e has been rounded to
    // twoE.
    const float2x2 b = fromElements<float2x2>({-twoE, 0, e, 0});
    EXPECT_EQ(floatBits((a * b)(0, 0)), floatBits(0.0f));
    EXPECT_EQ(floatBits((a * float2(-twoE, e))[0]), floatBits(0.0f));
    float4x4 m(0.0f);
    // Row 1 picks z and w, so y becomes -twoE + e * e, the same cancellation in the 4x4 product.
    m(1, 2) = 1;
    m(1, 3) = e;
    EXPECT_EQ(floatBits((m * float4(0, 0, -twoE, e)).y), floatBits(0.0f));
    // left to right: (1e8 + 1) - 1e8 is 0, then + 1
    float4x4 ones(1.0f);
    EXPECT_EQ((ones * float4(1e8f, 1, -1e8f, 1)).x, 1.0f);
}

TEST(MatrixArithmetic, ElementWiseSumsAndScaling) {
    const float2x2 a = fromElements<float2x2>({1, 2, 3, 4});
    EXPECT_TRUE(a + a == fromElements<float2x2>({2, 4, 6, 8}));
    EXPECT_TRUE(2.0f * a == a + a);
    float2x2 c = a;
    float2x2& r = (c *= 2.0f);
    EXPECT_EQ(&r, &c);
    EXPECT_TRUE(c == a + a);
    c -= a;
    EXPECT_TRUE(c == a);
    c += fromElements<float2x2>({-1, -2, -3, -4});
    // 1 + -1 is +0 when rounding to nearest, so the sum has to match the bits of a matrix filled
    // with +0.
    EXPECT_EQ(bitString(c), bitString(float2x2(0.0f)));
    EXPECT_EQ(bitString(float3x3(0.0f) - float3x3(0.0f)), bitString(float3x3(0.0f)));
    // Scaling is a real multiplication of each element: -1 * +0 is -0.
    EXPECT_EQ(bitString(-1.0f * float2x2(0.0f)), bitString(float2x2(-0.0f)));
    EXPECT_TRUE(float4x4(3) - float4x4(1) == 2.0f * float4x4(1));
}

TEST(MatrixComparison, StorageOrderAndNaN) {
    float2x2 a = fromElements<float2x2>({1, 2, 3, 4});
    float2x2 b = a;
    EXPECT_FALSE(a < a);
    b(1, 0) = 5; // the only difference, row 1 column 0
    EXPECT_TRUE(a < b);
    EXPECT_FALSE(b < a);
    b(1, 1) = 0; // later elements do not matter
    EXPECT_TRUE(a < b);
    // 1 against NaN is neither less nor greater, so the decision still falls at row 1 column 0,
    // where 3 < 5.
    a(0, 0) = kNaN; // a NaN pair is passed over
    EXPECT_TRUE(a < b);
    EXPECT_FALSE(a == a);
    EXPECT_TRUE(a != a);
    EXPECT_TRUE(float3x3(0.0f) == float3x3(-0.0f));
    EXPECT_FALSE(float4x4() != float4x4());
}

TEST(MatrixText, RowsInBrackets) {
    EXPECT_EQ(text(float2x2()), "[ [1, 0], [0, 1] ]");
    EXPECT_EQ(text(fromElements<float2x2>({0.5f, -2, kInf, 3})), "[ [0.5, -2], [inf, 3] ]");
    EXPECT_EQ(text(float4x4(1.5f)),
              "[ [1.5, 1.5, 1.5, 1.5], [1.5, 1.5, 1.5, 1.5], [1.5, 1.5, 1.5, 1.5], [1.5, 1.5, 1.5, 1.5] ]");
}

} // namespace
