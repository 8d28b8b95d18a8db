// What the consumer's choice of target does to the inline float operators, in a build for the host
// processor with contraction asked for on the program's own compile line (-march=native
// -ffp-contract=fast; a cross build for 64-bit ARM has fused multiply-add in its base set). This file is
// built twice:
// - against ZIR::core (ZIR_EXPECT_CONTRACTION=0): the target's -ffp-contract=off comes later on the
//   line and wins, so dot() and A * v round each operation, bit for bit as Transform does inside
//   the library;
// - against ZIR::core_fp_contract (ZIR_EXPECT_CONTRACTION=1): the program's flag holds, and where
//   the processor has fused multiply-add the compiler may fuse the same expressions (it does fuse
//   dot() here), which then differ from the library's own result: the cost of that target.
// ZIR_CONTRACTION_SUITE names the test suite of each build.

#include <zir/core/math/Matrix.h>
#include <zir/core/math/Vector.h>
#include <zir/core/math/VectorOperations.h>

#include "math/VectorTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace ZIR;
using ZIRTest::opaque;

namespace {

// a * a is 1 + 2^-11 + 2^-24, a tie that rounds to c = 1 + 2^-11: rounded on its own,
// -c + a * a is 0; fused, it keeps the 2^-24 that rounding dropped.
const float kA = 1.0f + 0x1p-12f;
const float kC = 1.0f + 0x1p-11f;
const float kFused = 0x1p-24f;

float expectedSum() {
#if ZIR_EXPECT_CONTRACTION
    return kFused;
#else
    return 0.0f;
#endif
}

// Why this build cannot contract, or null when it can. Contraction needs a processor with fused
// multiply-add and an optimising build: compilers fuse nothing at -O0 (the debug preset), whatever
// -ffp-contract says. (The test body skips: GTEST_SKIP in a helper would return from the helper
// alone.)
const char* whyNothingIsContracted() {
#if ZIR_EXPECT_CONTRACTION && !defined(__FMA__) && !defined(__ARM_FEATURE_FMA)
    return "the host processor has no fused multiply-add: nothing is contracted";
#elif ZIR_EXPECT_CONTRACTION && !defined(__OPTIMIZE__)
    return "an unoptimised build contracts nothing";
#else
    return nullptr;
#endif
}

} // namespace

TEST(ZIR_CONTRACTION_SUITE, InlineDot) {
    if (const char* why = whyNothingIsContracted())
        GTEST_SKIP() << why;
    const float a = opaque(kA), c = opaque(kC);
    EXPECT_EQ(dot(float2(1, a), float2(-c, a)), expectedSum());
    EXPECT_EQ(std::fma(a, a, -c), kFused); // what fusing gives
}

// Transform runs inside the library, never contracted; the same row times the same vector
// inline in the program is rounded alike only with ZIR::core. (Whether the compiler fuses a given
// expression is its own choice: with ZIR::core_fp_contract a result may or may not differ.)
TEST(ZIR_CONTRACTION_SUITE, InlineOperatorsAgainstTheLibrary) {
    if (const char* why = whyNothingIsContracted())
        GTEST_SKIP() << why;
    float4x4 m(0.0f);
    m(0, 0) = opaque(1.0f);
    m(0, 1) = opaque(kA);
    const float4 row(m(0, 0), m(0, 1), m(0, 2), m(0, 3));
    const float4 vector(-opaque(kC), opaque(kA), 0, 0);
    alignas(16) float4 transformed[1] = {vector};
    Transform(m, transformed, transformed + 1);
    EXPECT_EQ(transformed[0].x, 0.0f);
    EXPECT_EQ(dot(row, vector), expectedSum());
#if ZIR_EXPECT_CONTRACTION
    EXPECT_NE(dot(row, vector), transformed[0].x) << "fused in the program, rounded in the library";
#else
    EXPECT_EQ(ZIRTest::bitString(m * vector), ZIRTest::bitString(transformed[0]));
#endif
}
