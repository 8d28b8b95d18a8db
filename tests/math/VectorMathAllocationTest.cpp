/*
 * Runs the vector, matrix and batch operations once inside a single allocation window and expects
 * the count to stay at zero. Whatever may allocate, the hooks, a ZIRAllocator-backed vector and a
 * warmed-up stream, is set up before the window opens. Results feed into a few accumulators that
 * are checked at the end, so the arithmetic is used without testing its exact values.
 */
#include <zir/core/math/Matrix.h>
#include <zir/core/math/Vector.h>
#include <zir/core/math/VectorOperations.h>

#include "support/CountingHooks.h"

#include <gtest/gtest.h>

#include <sstream>

using namespace ZIR;

namespace {

// Every vector, matrix and batch operation, with the counting hooks watching.
TEST(VectorMathAllocation, NoOperationAllocates) {
    ZIRTest::useCountingHooks(); // before the vector below takes its block
    std::vector<float, ZIRAllocator<float>> values(3, 1.5f);
    std::ostringstream os; // the stream's own buffer is not ours to count
    os << "warm-up" << 1.5f << std::size_t(1) << true;
    const ZIRTest::AllocationWindow window;

    float3 a(1, 2, 3), b(4, 5, 6);
    a += b;
    a = 2.0f * (a - b) * b / b;
    a.max(b);
    a.min(b);
    normalize(a);
    float sum = dot(a, b) + norm(a) + cross(a, b).x;
    int4 i = (int4(7) + int4(1, 2, 3, 4)) * int4(2) - int4(1);
    // Integer divisors must stay nonzero here and in the next line, as dividing by zero is
    // undefined.
    i = i / int4(3) + i % int4(5);
    size2 s = size2(9, 8) / size2(2, 3) + size2(1) * size2(5, 6) % size2(4, 4);
    bool less = int2(1, 2) < int2(1, 3) && !(bool2(true) == bool2(false)) && float2(1, 2) < float2(2, 1);
    unsigned int p = nextPowerOfTwo(1000) + (isPowerOfTwo(64) ? 1 : 0);

    float4x4 m(0.5f);
    m *= float4x4();
    m = m + 2.0f * m - m * m;
    m *= 0.25f;
    float2x2 n;
    n *= n;
    float3x3 k(1.0f);
    less = less && !(k < k) && k == k;
    const float4 mv = m * float4(1, 2, 3, 4);
    sum += mv.w + (n * float2(1, 1)).x + (k * float3(1)).z;

    // The SSE forms throw on a misaligned non-empty run, hence the alignas; six vectors make one
    // group of four plus two left over.
    alignas(16) float4 run[6] = {float4(1),          float4(2, 0, 0, 2), float4(0.0f),
                                 float4(1, 2, 3, 4), float4(-1),         float4(9)};
    Transform(m, run, run + 6);
    TransformSSE(m, run, run + 6);
    Normalize(run, run + 6);
    NormalizeSSE(run, run + 6);
    NormalizeFastSSE(run, run + 6);
    Homogenize(run, run + 6);
    HomogenizeSSE(run, run + 6);
    sum += SupportsSSE() ? 1.0f : 0.0f; // the processor's answer, whichever it is

    os << a << i << s << bool3(true) << m << n << k << values;

    EXPECT_EQ(window.allocations(), 0);
    EXPECT_TRUE(less);
    // Reads sum and p; a NaN sum passes too, since NaN compares unequal to -1.
    EXPECT_NE(sum + static_cast<float>(p), -1.0f);
}

} // namespace
