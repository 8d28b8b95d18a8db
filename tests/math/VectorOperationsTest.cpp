#include <zir/core/exceptions/InternalException.h>
#include <zir/core/math/VectorOperations.h>

#include "VectorTestSupport.h"

#include <gtest/gtest.h>

#include <cfenv>
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>

#if defined(__SSE__) || defined(__x86_64__)
#include <xmmintrin.h>
#endif

using namespace ZIR;
using namespace ZIRTest;

namespace {

// This is 2^-23. The normalizing formula compares it with the squared length and the homogenizing
// ones compare it with w.
const float kEpsilon = std::numeric_limits<float>::epsilon();

using Batch = void (*)(float4*, const float4*);

// What the SSE forms compute, written out one rounded operation at a time.
float4 pairedTransform(const float4x4& m, const float4& v) {
    float4 r;
    for (std::size_t i = 0; i < 4; ++i)
        r[i] = (m(i, 0) * v.x + m(i, 2) * v.z) + (m(i, 1) * v.y + m(i, 3) * v.w);
    return r;
}

float pairedSquaredLength(const float4& v) {
    return (v.y * v.y + v.w * v.w) + (v.x * v.x + v.z * v.z);
}

// The cut-off is inclusive, and a NaN length fails it too. A vector below it is multiplied by 0,
// not replaced by zeros, so signs survive: -1e-5 becomes -0, and an infinite component next to a
// NaN becomes NaN.
float4 pairedNormalize(float4 v) {
    const float s = pairedSquaredLength(v);
    const float f = kEpsilon <= s ? 1.0f / std::sqrt(s) : 0.0f;
    for (float& c : v)
        c *= f;
    return v;
}

// The comparison is strict, so w equal to epsilon, negative or NaN leaves the vector as it is. w
// is multiplied like the others and need not end as exactly 1: 41 * (1 / 41) gives 0.99999994.
float4 reciprocalHomogenize(float4 v) {
    if (v.w > kEpsilon) {
        const float r = 1.0f / v.w;
        for (float& c : v)
            c *= r;
    }
    return v;
}

// A run of vectors in a 32-byte aligned buffer, with guard vectors around it, so that runs can
// start on either half of a 32-byte line and every path of the SSE forms is reached.
class BatchRun : public ::testing::Test {
protected:
    // The longest run is 11 vectors at offset 1 and ends before index 13, so the rest of the
    // buffer serves as guards.
    static const std::size_t kCapacity = 40;

    // Rewrites the whole buffer, guards included, takes the snapshot that expectRun compares with,
    // and returns the first vector of the run. Call it before each batch that is to be checked,
    // since batches work in place.
    float4* fill(std::size_t offset, std::size_t count) {
        // The seed depends on offset and count alone, so each form sees the same data for a given
        // run and a failure can be repeated.
        std::uint32_t seed = 0x2545f491u + static_cast<std::uint32_t>(offset * 977 + count);
        for (float4& v : buffer_)
            for (float& c : v) {
                seed = seed * 1664525u + 1013904223u;
                // signed values of varied magnitude, a few of them tiny
                const float mantissa = static_cast<float>(seed >> 8) / 16777216.0f - 0.5f;
                // The 24 bits left by the shift fit a float exactly, so mantissa lies in [-0.5,
                // 0.5). The exponent runs from -8 to 14, which keeps magnitudes at or below 8192,
                // far from overflow when squared.
                c = std::ldexp(mantissa, static_cast<int>(seed % 23) - 8);
            }
        for (std::size_t i = 0; i < kCapacity; ++i)
            before_[i] = buffer_[i];
        // Vector 0 is the leading guard. A float4 takes 16 bytes, so offset 0 starts in the middle
        // of a 32-byte line and offset 1 at the start of one.
        return buffer_ + 1 + offset;
    }

    // Every vector of the run is f(old value) bit for bit; all others are untouched.
    void expectRun(std::size_t offset, std::size_t count, const std::function<float4(const float4&)>& f) {
        for (std::size_t i = 0; i < kCapacity; ++i) {
            // With a count of 0 this is false for every index and f is not called, which is why
            // callers may then pass a null function.
            const bool inRun = i >= 1 + offset && i < 1 + offset + count;
            EXPECT_EQ(bitString(buffer_[i]), bitString(inRun ? f(before_[i]) : before_[i]))
                << "vector " << i << " of a run of " << count << " at offset " << offset;
        }
    }

    alignas(32) float4 buffer_[kCapacity];
    float4 before_[kCapacity];
};

// Signs and magnitudes are mixed, from 1e4 down to 1e-5, so that a different order of additions
// can show in the last bits.
float4x4 sampleMatrix() {
    float4x4 m;
    const float e[16] = {0.75f, -1.5f,  3e-3f, 2,      1e4f, 0.3f, -0.7f, 1.1f,
                         -2,    0.125f, 5,     -1e-5f, 0.1f, 0.2f, 0.3f,  0.4f};
    for (std::size_t i = 0; i < 16; ++i)
        m.begin()[i] = e[i];
    return m;
}

TEST_F(BatchRun, EveryLengthAndAlignmentMatchesTheFormulas) {
    const float4x4 m = sampleMatrix();
    // Each form and, vector by vector, what it computes.
    const struct {
        const char* what;
        std::function<void(float4*, const float4*)> batch;
        std::function<float4(const float4&)> formula;
    } forms[] = {
        {"Transform", [&](float4* first, const float4* last) { Transform(m, first, last); },
         [&](const float4& v) { return m * v; }},
        {"TransformSSE", [&](float4* first, const float4* last) { TransformSSE(m, first, last); },
         [&](const float4& v) { return pairedTransform(m, v); }},
        {"Normalize", Normalize,
         [](float4 v) {
             // normalize works in place, so the lambda changes its own copy and returns it.
             normalize(v);
             return v;
         }},
        {"NormalizeSSE", NormalizeSSE, pairedNormalize},
        {"Homogenize", Homogenize,
         [](float4 v) {
             // The scalar form divides each component and sets w to exactly 1, unlike the
             // reciprocal version above.
             if (v.w > kEpsilon)
                 v = float4(v.x / v.w, v.y / v.w, v.z / v.w, 1.0f);
             return v;
         }},
        {"HomogenizeSSE", HomogenizeSSE, reciprocalHomogenize},
    };
    // Counts up to 11 = 2 * 4 + 3 cover no, one and two full groups of four with every possible
    // remainder, on both halves of a 32-byte line.
    for (std::size_t offset = 0; offset < 2; ++offset)
        for (std::size_t count = 0; count <= 11; ++count)
            for (const auto& form : forms) {
                SCOPED_TRACE(form.what);
                // Each form needs fresh data, because the one before it has overwritten the run.
                float4* first = fill(offset, count);
                form.batch(first, first + count);
                expectRun(offset, count, form.formula);
            }
}

TEST_F(BatchRun, EmptyOrReversedRunsTouchNothing) {
    const float4x4 m = sampleMatrix();
    const Batch batches[] = {Normalize, NormalizeSSE, NormalizeFastSSE, Homogenize, HomogenizeSSE};
    float4* first = fill(0, 0);
    for (Batch b : batches) {
        b(first, first);
        // The end lies before the start, so a loop that waits for the two pointers to become equal
        // would run off the buffer.
        b(first + 3, first);
    }
    Transform(m, first, first);
    TransformSSE(m, first + 3, first);
    // an empty run needs no alignment
    float4* odd = reinterpret_cast<float4*>(first->begin() + 1);
    // odd lies 4 bytes past a 16-byte boundary. With nothing to process that must not throw, so
    // emptiness has to take precedence over the alignment check.
    NormalizeSSE(odd, odd);
    TransformSSE(m, odd, odd);
    expectRun(0, 0, nullptr);
}

TEST_F(BatchRun, MisalignedSseRunsThrowBeforeTouchingAnything) {
    const float4x4 m = sampleMatrix();
    float4* first = fill(0, 0);
    // Two floats further on is 8 bytes past a 16-byte boundary.
    float4* odd = reinterpret_cast<float4*>(first->begin() + 2);
    const Batch batches[] = {NormalizeSSE, NormalizeFastSSE, HomogenizeSSE};
    for (Batch b : batches)
        EXPECT_THROW(b(odd, odd + 4), InternalException);
    EXPECT_THROW(TransformSSE(m, odd, odd + 1), InternalException);
    // The whole buffer must still equal the snapshot, so the exception has to come before the
    // first store.
    expectRun(0, 0, nullptr);
}

// ---- where the scalar and the SSE forms differ ----------------------------------------------

// A vector and what the scalar and the SSE form of a batch make of it.
struct FormCase {
    const char* what;
    float4 in, scalar, sse;
};

// Each case through both forms one at a time, and all of them through the SSE form in one run
// (where groups of four share their work): every result is the expected one bit for bit.
template <std::size_t N> void expectForms(Batch scalarForm, Batch sseForm, const FormCase (&cases)[N]) {
    // The SSE form also runs on single elements such as sse + i. These stay aligned because a
    // float4 is 16 bytes long.
    alignas(16) float4 scalar[N], sse[N], together[N];
    for (std::size_t i = 0; i < N; ++i)
        scalar[i] = sse[i] = together[i] = cases[i].in;
    for (std::size_t i = 0; i < N; ++i) {
        scalarForm(scalar + i, scalar + i + 1);
        sseForm(sse + i, sse + i + 1);
    }
    // Neighbours in a group may need different treatment, so this run shows whether one vector's
    // scaling or cut-off leaks into another.
    sseForm(together, together + N);
    for (std::size_t i = 0; i < N; ++i) {
        EXPECT_EQ(bitString(scalar[i]), bitString(cases[i].scalar)) << cases[i].what;
        EXPECT_EQ(bitString(sse[i]), bitString(cases[i].sse)) << cases[i].what;
        EXPECT_EQ(bitString(together[i]), bitString(cases[i].sse)) << cases[i].what;
    }
}

TEST(BatchTransform, IdentityAndPairedCancellation) {
    alignas(16)
        float4 v[3] = {float4(1, -2, 3.5f, 1e-30f), float4(-1e30f, 7, 0.1f, -4), float4(1e8f, 1, -1e8f, 1)};
    // v[2] is kept out of the identity check; it serves the cancellation case below.
    const float4 original[2] = {v[0], v[1]};
    // The SSE form runs on the output of the scalar one, so the values must pass through both
    // unchanged.
    Transform(float4x4(), v, v + 2);
    TransformSSE(float4x4(), v, v + 2);
    EXPECT_EQ(bitString(v[0]), bitString(original[0]));
    EXPECT_EQ(bitString(v[1]), bitString(original[1]));

    float4x4 m;
    // Row 0 sums all four components while the other rows stay those of the identity, so y, z and
    // w come through unchanged.
    m(0, 0) = m(0, 1) = m(0, 2) = m(0, 3) = 1;
    float4 scalar = v[2];
    Transform(m, &scalar, &scalar + 1);
    EXPECT_EQ(scalar.x, 1.0f); // ((1e8 + 1) - 1e8) + 1
    TransformSSE(m, v + 2, v + 3);
    EXPECT_EQ(v[2].x, 2.0f); // (1e8 - 1e8) + (1 + 1)
    EXPECT_EQ(bitString(v[2]), bitString(float4(2, 1, -1e8f, 1)));
}

TEST(BatchNormalize, ScalarAndSseForms) {
    const float tiny = std::ldexp(1.0f, -12);   // (tiny, tiny, 0, 0) has s = 2^-23 = eps exactly
    const float r = 1.0f / std::sqrt(kEpsilon); // and is still scaled
    // The scalar form has no short-length cut-off: 1e-4 becomes 1, while the SSE form sees a
    // squared length of 1e-8, below 2^-23, and gives 0. A NaN length spreads to all components in
    // the scalar form, but in the SSE form it selects the factor 0, so 1 becomes 0 and infinity
    // becomes NaN. An infinite length gives the factor 1 / inf = 0 in both.
    const FormCase cases[] = {
        {"unit diagonal", float4(1), float4(0.5f), float4(0.5f)},
        {"short vector cut off", float4(1e-4f, 0, 0, 0), float4(1, 0, 0, 0), float4(0.0f)},
        {"short, signs kept", float4(-1e-5f, 0, 0, -0.0f), float4(-1, 0, 0, -0.0f),
         float4(-0.0f, 0.0f, 0.0f, -0.0f)},
        {"zero keeps its signs", float4(0.0f, -0.0f, -0.0f, 0.0f), float4(0.0f, -0.0f, -0.0f, 0.0f),
         float4(0.0f, -0.0f, -0.0f, 0.0f)},
        {"length at the cut-off", float4(tiny, tiny, 0, 0), float4(tiny * r, tiny * r, 0, 0),
         float4(tiny * r, tiny * r, 0, 0)},
        {"NaN length", float4(kNaN, 1, kInf, -2), float4(kNaN), float4(kNaN, 0.0f, kNaN, -0.0f)},
        {"infinite length", float4(kInf, 1, 0, -1e20f), float4(kNaN, 0.0f, 0.0f, -0.0f),
         float4(kNaN, 0.0f, 0.0f, -0.0f)},
        {"w counts", float4(0, 0, 0, -3), float4(0, 0, 0, -1), float4(0, 0, 0, -1)},
    };
    expectForms(Normalize, NormalizeSSE, cases);
}

TEST(BatchNormalize, FastFormUsesTheUnrefinedEstimate) {
    // The zero vector shows that the fast form has no cut-off; NormalizeSSE returns zeros for the
    // same input.
    alignas(16) float4 v[3] = {float4(1), float4(0.0f), float4(3, -4, 12, 0)};
    NormalizeFastSSE(v, v + 3);
    // This is the relative error specified for the x86 reciprocal square root estimate.
    const float bound = 1.5f * std::ldexp(1.0f, -12);
    for (float c : v[0]) {
        EXPECT_EQ(c, v[0].x);
        EXPECT_LE(std::fabs(c - 0.5f) / 0.5f, bound);
    }
    EXPECT_EQ(bitString(v[1]), bitString(float4(kNaN))); // 0 * (estimate of 1/sqrt(0) = +inf)
    // The doubled bound leaves room for the rounding of the products and of norm itself.
    EXPECT_LE(std::fabs(norm(v[2]) - 1.0f), 2 * bound);
#if defined(__SSE__) || defined(__x86_64__)
    const float r = _mm_cvtss_f32(_mm_rsqrt_ss(_mm_set_ss(169.0f))); // s = (16 + 0) + (9 + 144)
    EXPECT_EQ(bitString(v[2]), bitString(float4(3 * r, -4 * r, 12 * r, 0)));
    EXPECT_NE(floatBits(r), floatBits(1.0f / 13.0f)); // no refinement step
#endif
}

TEST(BatchHomogenize, DivisionAgainstReciprocal) {
    // Dividing 5 by 3 rounds down to 1.6666666, but 1 / 3 is first rounded up, so 5 times that
    // reciprocal gives 1.6666667. The last rows sit at or below the strict cut-off on w and must
    // come back unchanged from both forms.
    const FormCase cases[] = {
        {"exact", float4(2, 4, 6, 2), float4(1, 2, 3, 1), float4(1, 2, 3, 1)},
        {"five thirds", float4(5, 0, -5, 3), float4(1.6666666f, 0, -1.6666666f, 1),
         float4(1.6666667f, 0, -1.6666667f, 3 * (1.0f / 3))},
        {"w = 41", float4(41, 82, 0, 41), float4(1, 2, 0, 1),
         float4(0.99999994f, 82 * (1.0f / 41), 0, 0.99999994f)},
        {"w = 0", float4(1, 2, 3, 0), float4(1, 2, 3, 0), float4(1, 2, 3, 0)},
        {"w = -2", float4(1, 2, 3, -2), float4(1, 2, 3, -2), float4(1, 2, 3, -2)},
        {"w = 1e-7", float4(1, 2, 3, 1e-7f), float4(1, 2, 3, 1e-7f), float4(1, 2, 3, 1e-7f)},
        {"w = eps", float4(1, 2, 3, kEpsilon), float4(1, 2, 3, kEpsilon), float4(1, 2, 3, kEpsilon)},
    };
    expectForms(Homogenize, HomogenizeSSE, cases);
    // If these literals were the same float, the cases above could not tell division from
    // multiplication by a reciprocal.
    EXPECT_NE(floatBits(1.6666666f), floatBits(1.6666667f));
    EXPECT_NE(0.99999994f, 1.0f);
}

TEST(BatchHomogenize, VectorsWithoutAPositiveWAreLeftExactly) {
    // The quiet bit is clear, so even a multiplication by 1 would alter this value. Vectors left
    // alone therefore have to keep their stored bits and not merely be scaled by 1.
    const float signalingNaN = floatFromBits(0x7fa00001u);
    const float payloadNaN = floatFromBits(0xffc01234u);
    const float denormal = floatFromBits(0x00000005u);
    // qualifying and non-qualifying vectors mixed within the groups of four the SSE form shares
    const float4 in[9] = {
        float4(1, 2, 3, 0),         float4(1, 2, 3, -2),         float4(signalingNaN, denormal, 3, 1e-7f),
        float4(4, 4, 4, 2),         float4(1, 2, 3, payloadNaN), float4(6, 6, 6, 3),
        float4(-0.0f, 1, 2, -0.0f), float4(9, 9, 9, kEpsilon),   float4(1, 1, 1, kInf),
    };
    // Indices 3, 5 and 8 have w of 2, 3 and infinity. Epsilon itself is not above the cut-off, and
    // a NaN fails the comparison.
    const bool changes[9] = {false, false, false, true, false, true, false, false, true};
    alignas(16) float4 scalar[9], sse[9];
    for (std::size_t i = 0; i < 9; ++i)
        scalar[i] = sse[i] = in[i];
    Homogenize(scalar, scalar + 9);
    HomogenizeSSE(sse, sse + 9);
    for (std::size_t i = 0; i < 9; ++i) {
        if (changes[i])
            continue;
        // Comparing bits and not values lets a NaN match itself and makes its payload count.
        EXPECT_EQ(floatBits(scalar[i].x), floatBits(in[i].x)) << i;
        EXPECT_EQ(floatBits(sse[i].x), floatBits(in[i].x)) << i;
        EXPECT_EQ(floatBits(scalar[i].y), floatBits(in[i].y)) << i;
        EXPECT_EQ(floatBits(sse[i].y), floatBits(in[i].y)) << i;
        EXPECT_EQ(floatBits(sse[i].w), floatBits(in[i].w)) << i;
        EXPECT_EQ(floatBits(scalar[i].w), floatBits(in[i].w)) << i;
    }
    EXPECT_EQ(bitString(scalar[3]), bitString(float4(2, 2, 2, 1)));
    EXPECT_EQ(bitString(sse[5]),
              bitString(float4(6 * (1.0f / 3), 6 * (1.0f / 3), 6 * (1.0f / 3), 3 * (1.0f / 3))));
    // Dividing by an infinite w gives zeros, and w is then set to 1. The reciprocal form
    // multiplies w as well, and infinity * 0 is NaN.
    EXPECT_EQ(bitString(scalar[8]), bitString(float4(0.0f, 0.0f, 0.0f, 1.0f)));
    EXPECT_EQ(bitString(sse[8]), bitString(float4(0.0f, 0.0f, 0.0f, kNaN)));
}

// Vectors whose results do not need a division raise no floating-point condition through the
// SSE forms either: zero and short vectors under NormalizeSSE, w of 0 or below 2^-23 under
// HomogenizeSSE (a client with unmasked traps would otherwise be stopped).
TEST(BatchConditions, LeftAloneVectorsRaiseNothing) {
    const float tiny = 1e-40f; // 1/tiny overflows
    // Each run mixes vectors to be scaled with vectors to be left alone or zeroed. A division
    // shared by the group still has to happen, so the unsuitable divisors must be kept out of it.
    const struct {
        Batch batch;
        float4 vectors[5];
    } cases[] = {
        {NormalizeSSE,
         {float4(0.0f), float4(1, 2, 3, 4), float4(1e-4f, 0, 0, 0), float4(-0.0f), float4(0.0f)}},
        {HomogenizeSSE,
         {float4(1, 2, 3, 0), float4(1, 2, 3, 2), float4(1, 2, 3, tiny), float4(5, 5, 5, 0),
          float4(1, 1, 1, tiny)}},
    };
    for (const auto& c : cases) {
        alignas(16) float4 run[5];
        for (int i = 0; i < 5; ++i)
            run[i] = c.vectors[i];
        // The flags are sticky, so they are cleared after the copies and directly before the
        // batch.
        std::feclearexcept(FE_ALL_EXCEPT);
        c.batch(run, run + 5); // a group of four and a single vector
        // Inexact and underflow are left out: ordinary rounding, such as in squaring 1e-4, raises
        // inexact without harm.
        EXPECT_EQ(std::fetestexcept(FE_DIVBYZERO | FE_OVERFLOW | FE_INVALID), 0);
    }
}

TEST(BatchQuery, SupportsSSE) {
#if defined(__x86_64__) || defined(_M_X64)
    EXPECT_TRUE(SupportsSSE());
#else
    EXPECT_FALSE(SupportsSSE()); // SSE2 is an x86 feature: the SSE forms take their portable paths
#endif
}

} // namespace
