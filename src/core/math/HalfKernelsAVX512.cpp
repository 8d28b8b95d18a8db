// The AVX-512 path: sixteen values per 512-bit register, the same work as the AVX2 path with mask
// registers choosing the lanes, and masked loads and stores for the head and the tail. Built for the
// x86-64 baseline: only these functions use AVX-512, through the target attribute, and only when
// the processor offers F, BW and VL.

#include "core/math/HalfKernels.h"

#if defined(__x86_64__)

#if defined(__GNUC__) && !defined(__clang__) && __GNUC__ < 13
// GCC 12 takes the placeholder its AVX-512 intrinsics start from for an uninitialised variable
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif

#include <immintrin.h>

#include <cstdint>

#define ZIR_TARGET_AVX512 __attribute__((target("avx512f,avx512bw,avx512vl,avx2,f16c")))

namespace ZIR {
namespace Internal {
namespace HalfKernels {

namespace {

ZIR_TARGET_AVX512 __m512i splat(unsigned int v) {
    return _mm512_set1_epi32(static_cast<int>(v));
}

constexpr std::size_t kBlock = 16;
constexpr __mmask16 kAllLanes = 0xffff;
constexpr std::size_t kHalfAlignment = 32;
constexpr std::size_t kFloatAlignment = 64;

ZIR_TARGET_AVX512 __mmask16 firstLanes(std::size_t n) {
    return static_cast<__mmask16>((1u << n) - 1u);
}

// ---- float -> half -------------------------------------------------------------------------------

// Every float of x, as half::convert does it (see the AVX2 path for the cases), in 32-bit lanes;
// the overflowing lanes are or'ed into overflow.
ZIR_TARGET_AVX512 __m512i allHalves(__m512i x, __mmask16& overflow) {
    const __m512i a = _mm512_and_si512(x, splat(0x7fffffffu));
    const __m512i rn = _mm512_srli_epi32(_mm512_add_epi32(a, splat(0x1000u - 0x38000000u)), 13);
    const __m512i significand =
        _mm512_ternarylogic_epi32(a, splat(0x7fffffu), splat(0x800000u), 0xea); // a & b | c
    const __m512i shift = _mm512_sub_epi32(splat(113), _mm512_srli_epi32(a, 23));
    const __m512i rd =
        _mm512_srli_epi32(_mm512_add_epi32(_mm512_srlv_epi32(significand, shift), splat(0x1000u)), 13);
    __m512i r = _mm512_mask_blend_epi32(_mm512_cmplt_epu32_mask(a, splat(0x38800000u)), rn, rd);

    const __mmask16 big = _mm512_cmpge_epu32_mask(a, splat(0x477ff000u));
    const __mmask16 nan = _mm512_cmpgt_epu32_mask(a, splat(0x7f800000u));
    const __m512i payload =
        _mm512_max_epu32(_mm512_and_si512(_mm512_srli_epi32(a, 13), splat(0x3ffu)), splat(1));
    const __m512i rs = _mm512_mask_or_epi32(splat(0x7c00u), nan, payload, splat(0x7c00u));
    r = _mm512_mask_mov_epi32(r, big, rs);
    overflow = static_cast<__mmask16>(overflow | (big & _mm512_cmplt_epu32_mask(a, splat(0x7f800000u))));

    const __m512i sign = _mm512_and_si512(_mm512_srli_epi32(x, 16), splat(0x8000u));
    return _mm512_mask_or_epi32(r, _mm512_test_epi32_mask(r, r), r, sign);
}

// Sixteen floats to halves. When each is a zero or has a normal half, it is rounded in integer
// arithmetic to a float that is exactly a half (zeros to +0), which the processor's conversion
// converts exactly, raising nothing; otherwise all sixteen take the integer code.
ZIR_TARGET_AVX512 __m256i toHalf16(__m512i x, __mmask16& overflow) {
    const __m512i a = _mm512_and_si512(x, splat(0x7fffffffu));
    const __mmask16 nonzero = _mm512_test_epi32_mask(a, a);
    const __mmask16 outside =
        _mm512_cmpge_epu32_mask(_mm512_sub_epi32(a, splat(0x38800000u)), splat(0x477ff000u - 0x38800000u));
    if ((outside & nonzero) == 0) {
        const __m512i rounded =
            _mm512_maskz_and_epi32(nonzero, _mm512_add_epi32(x, splat(0x1000u)), splat(~0x1fffu));
        // the zero-masking form with every lane: GCC's unmasked form, a macro in unoptimised
        // builds, passes its mask as -1 and draws a sign-conversion warning here
        return _mm512_maskz_cvtps_ph(kAllLanes, _mm512_castsi512_ps(rounded), _MM_FROUND_TO_NEAREST_INT);
    }
    return _mm512_cvtepi32_epi16(allHalves(x, overflow));
}

using Overflow = __mmask16;

ZIR_TARGET_AVX512 Overflow noOverflow() {
    return 0;
}

ZIR_TARGET_AVX512 bool overflowed(const Overflow& overflow) {
    return overflow != 0;
}

template <bool streamed> ZIR_TARGET_AVX512 void toHalfBlock(const float* in, half* out, Overflow& overflow) {
    const __m256i h = toHalf16(_mm512_loadu_si512(in), overflow);
    if (streamed)
        _mm256_stream_si256(reinterpret_cast<__m256i*>(out), h);
    else
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out), h);
}

ZIR_TARGET_AVX512 void toHalfPart(const float* in, half* out, std::size_t count, Overflow& overflow) {
    const __mmask16 lanes = firstLanes(count);
    _mm256_mask_storeu_epi16(out, lanes, toHalf16(_mm512_maskz_loadu_epi32(lanes, in), overflow));
}

// ---- half -> float -------------------------------------------------------------------------------

// Sixteen half patterns as the float table holds them, branch-free (see the AVX2 path); the
// denormals by a masked multiply-subtract, which raises nothing for the lanes it leaves alone.
ZIR_TARGET_AVX512 __m512 toFloat16(__m256i h) {
    const __m512i w = _mm512_cvtepu16_epi32(h);
    const __m512i magnitude = _mm512_and_si512(w, splat(0x7fffu));
    __m512i r = _mm512_add_epi32(_mm512_slli_epi32(magnitude, 13), splat(112u << 23));
    r = _mm512_mask_add_epi32(r, _mm512_cmpgt_epu32_mask(magnitude, splat(0x7bffu)), r, splat(112u << 23));
    // exponent 0: r is 2^-15 (1 + m / 1024), and 2r - 2^-14 is m 2^-24 exactly (a zero of either
    // sign for m = 0: the sign comes from w below, whatever the rounding mode gave)
    const __m512 f =
        _mm512_mask_fmsub_ps(_mm512_castsi512_ps(r), _mm512_cmplt_epu32_mask(magnitude, splat(0x400u)),
                             _mm512_set1_ps(2.0f), _mm512_set1_ps(1.0f / 16384.0f));
    // the sign bit from w, the others from f
    return _mm512_castsi512_ps(_mm512_ternarylogic_epi32(splat(0x80000000u), _mm512_slli_epi32(w, 16),
                                                         _mm512_castps_si512(f), 0xca));
}

template <bool streamed> ZIR_TARGET_AVX512 void toFloatBlock(const half* in, float* out) {
    const __m512 f = toFloat16(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(in)));
    if (streamed)
        _mm512_stream_ps(out, f);
    else
        _mm512_storeu_ps(out, f);
}

ZIR_TARGET_AVX512 void toFloatPart(const half* in, float* out, std::size_t count) {
    const __mmask16 lanes = firstLanes(count);
    _mm512_mask_storeu_ps(out, lanes, toFloat16(_mm256_maskz_loadu_epi16(lanes, in)));
}

#define ZIR_HALF_KERNEL ZIR_TARGET_AVX512
#include "core/math/HalfKernelsLoops.inc"
#undef ZIR_HALF_KERNEL

} // namespace

const Path avx512 = {"avx512", &toHalf, &toFloat};

} // namespace HalfKernels
} // namespace Internal
} // namespace ZIR

#endif
