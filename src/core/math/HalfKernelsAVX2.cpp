// The AVX2 path: eight values per 256-bit register. float -> half: the F16C instruction converts a
// group of eight whose values are zeros or have normal halves, rounded beforehand in integer
// arithmetic so that it converts them exactly; any other group goes through integer operations,
// with per-lane shifts for the denormal halves. half -> float: integer operations, branch-free. The
// F16C instruction would quieten signalling NaNs (raising the invalid condition) and, on some
// processors, flush denormals under denormals-are-zero, so those would need the integer code
// anyway; with them mixed into the data the branch costs more than the instruction saves (measured
// 0.66 against 0.12 ns per value on 1M random halves).
// Built for the x86-64 baseline: only these functions use AVX2 and F16C, through the target
// attribute, and only when the processor offers them.

#include "core/math/HalfKernels.h"

#if defined(__x86_64__)

#include <immintrin.h>

#include <cstdint>
#include <cstring>

#define ZIR_TARGET_AVX2 __attribute__((target("avx2,f16c")))

namespace ZIR {
namespace Internal {
namespace HalfKernels {

namespace {

constexpr std::size_t kBlock = 8;
constexpr std::size_t kHalfAlignment = 16;
constexpr std::size_t kFloatAlignment = 32;

ZIR_TARGET_AVX2 __m256i splat(unsigned int v) {
    return _mm256_set1_epi32(static_cast<int>(v));
}

// ---- float -> half -------------------------------------------------------------------------------

// Every float of x, as half::convert does it, in 32-bit lanes; overflowing lanes are or'ed into
// overflow. Normal halves: exponent rebiased and significand rounded at bit 12 in one add. Denormal
// halves: the significand with its leading bit shifted right by 113 - E (E the float's exponent
// field; 32 or more leaves 0), then rounded at bit 12. Overflow and infinities 0x7c00; a NaN 0x7c00
// with its top ten significand bits, at least 1. The sign on every result but +0.
ZIR_TARGET_AVX2 __m256i allHalves(__m256i x, __m256i& overflow) {
    const __m256i a = _mm256_and_si256(x, splat(0x7fffffffu));
    const __m256i rn = _mm256_srli_epi32(_mm256_add_epi32(a, splat(0x1000u - 0x38000000u)), 13);
    const __m256i significand = _mm256_or_si256(_mm256_and_si256(a, splat(0x7fffffu)), splat(0x800000u));
    const __m256i shift = _mm256_sub_epi32(splat(113), _mm256_srli_epi32(a, 23));
    const __m256i rd =
        _mm256_srli_epi32(_mm256_add_epi32(_mm256_srlv_epi32(significand, shift), splat(0x1000u)), 13);

    const __m256i big = _mm256_cmpgt_epi32(a, splat(0x477ff000u - 1));
    const __m256i nan = _mm256_cmpgt_epi32(a, splat(0x7f800000u));
    const __m256i payload =
        _mm256_max_epu32(_mm256_and_si256(_mm256_srli_epi32(a, 13), splat(0x3ffu)), splat(1));
    const __m256i rs = _mm256_or_si256(_mm256_and_si256(payload, nan), splat(0x7c00u));
    overflow =
        _mm256_or_si256(overflow, _mm256_andnot_si256(_mm256_cmpgt_epi32(a, splat(0x7f800000u - 1)), big));

    __m256i r = _mm256_blendv_epi8(rn, rd, _mm256_cmpgt_epi32(splat(0x38800000u), a));
    r = _mm256_blendv_epi8(r, rs, big);
    const __m256i sign = _mm256_and_si256(_mm256_srli_epi32(x, 16), splat(0x8000u));
    return _mm256_or_si256(r, _mm256_andnot_si256(_mm256_cmpeq_epi32(r, _mm256_setzero_si256()), sign));
}

// Eight floats to halves. When each is a zero or has a normal half, it is rounded in integer
// arithmetic to a float that is exactly a half (zeros to +0), which the F16C conversion then
// converts exactly, raising nothing.
ZIR_TARGET_AVX2 __m128i toHalf8(__m256i x, __m256i& overflow) {
    const __m256i a = _mm256_and_si256(x, splat(0x7fffffffu));
    const __m256i d = _mm256_sub_epi32(a, splat(0x38800000u));
    const __m256i zero = _mm256_cmpeq_epi32(a, _mm256_setzero_si256());
    // below the normal range d is negative, above it d exceeds the span: either sets the top bit
    const __m256i outside = _mm256_andnot_si256(
        zero, _mm256_or_si256(_mm256_cmpgt_epi32(d, splat(0x477ff000u - 0x38800000u - 1)), d));
    if (_mm256_movemask_ps(_mm256_castsi256_ps(outside)) == 0) {
        const __m256i rounded =
            _mm256_andnot_si256(zero, _mm256_and_si256(_mm256_add_epi32(x, splat(0x1000u)), splat(~0x1fffu)));
        return _mm256_cvtps_ph(_mm256_castsi256_ps(rounded), _MM_FROUND_TO_NEAREST_INT);
    }
    const __m256i h = allHalves(x, overflow);
    return _mm_packus_epi32(_mm256_castsi256_si128(h), _mm256_extracti128_si256(h, 1));
}

using Overflow = __m256i;

ZIR_TARGET_AVX2 Overflow noOverflow() {
    return _mm256_setzero_si256();
}

ZIR_TARGET_AVX2 bool overflowed(const Overflow& overflow) {
    return _mm256_testz_si256(overflow, overflow) == 0;
}

template <bool streamed> ZIR_TARGET_AVX2 void toHalfBlock(const float* in, half* out, Overflow& overflow) {
    const __m128i h = toHalf8(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(in)), overflow);
    if (streamed)
        _mm_stream_si128(reinterpret_cast<__m128i*>(out), h);
    else
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out), h);
}

// ---- half -> float -------------------------------------------------------------------------------

// Eight half patterns, zero-extended to 32-bit lanes, as the float table holds them: the exponent
// rebiased by 112 (twice for infinities and NaNs, whose significand, quiet bit included, moves up
// unchanged); a denormal is its significand converted to float and scaled by 2^-24, both exact.
ZIR_TARGET_AVX2 __m256 allFloats(__m256i w) {
    const __m256i magnitude = _mm256_and_si256(w, splat(0x7fffu));
    __m256i r = _mm256_add_epi32(_mm256_slli_epi32(magnitude, 13), splat(112u << 23));
    r = _mm256_add_epi32(r,
                         _mm256_and_si256(_mm256_cmpgt_epi32(magnitude, splat(0x7bffu)), splat(112u << 23)));
    const __m256i denormal =
        _mm256_castps_si256(_mm256_mul_ps(_mm256_cvtepi32_ps(magnitude), _mm256_set1_ps(1.0f / 16777216.0f)));
    r = _mm256_blendv_epi8(r, denormal, _mm256_cmpgt_epi32(splat(0x400u), magnitude));
    return _mm256_castsi256_ps(
        _mm256_or_si256(r, _mm256_slli_epi32(_mm256_and_si256(w, splat(0x8000u)), 16)));
}

template <bool streamed> ZIR_TARGET_AVX2 void toFloatBlock(const half* in, float* out) {
    const __m256 f = allFloats(_mm256_cvtepu16_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(in))));
    if (streamed)
        _mm256_stream_ps(out, f);
    else
        _mm256_storeu_ps(out, f);
}

#define ZIR_HALF_KERNEL ZIR_TARGET_AVX2
#define ZIR_HALF_PADDED_PARTS // fewer than eight through the blocks, padded with zeros
#include "core/math/HalfKernelsLoops.inc"
#undef ZIR_HALF_KERNEL
#undef ZIR_HALF_PADDED_PARTS

} // namespace

const Path avx2F16c = {"avx2", &toHalf, &toFloat};

} // namespace HalfKernels
} // namespace Internal
} // namespace ZIR

#endif
