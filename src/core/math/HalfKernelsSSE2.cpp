// The SSE2 path: four values per 128-bit register, integer operations only, except two conversions
// between int and float that are exact by construction (so they raise nothing and no rounding mode
// or flush setting can change them).

#include "core/math/HalfKernels.h"

#if defined(__x86_64__)

#include <emmintrin.h>

#include <cstdint>
#include <cstring>

namespace ZIR {
namespace Internal {
namespace HalfKernels {

namespace {

constexpr std::size_t kBlock = 8;
constexpr std::size_t kHalfAlignment = 16;
constexpr std::size_t kFloatAlignment = 16;

__m128i splat(unsigned int v) {
    return _mm_set1_epi32(static_cast<int>(v));
}

// mask ? a : b, per bit.
__m128i select(__m128i mask, __m128i a, __m128i b) {
    return _mm_or_si128(_mm_and_si128(mask, a), _mm_andnot_si128(mask, b));
}

// ---- float -> half -------------------------------------------------------------------------------
// Results in 32-bit lanes, sign-extended from 16 bits so that a signed pack keeps them.

// Floats whose half is normal: a lane holds |x| in a. The exponent is rebiased by 112 and the
// significand rounded at bit 12 in one add (the carry runs into the exponent), then shifted down.
__m128i normalHalves(__m128i x, __m128i a) {
    const __m128i magnitude = _mm_srli_epi32(_mm_add_epi32(a, splat(0x1000u - 0x38000000u)), 13);
    return _mm_or_si128(magnitude, _mm_and_si128(_mm_srai_epi32(x, 16), splat(0xffff8000u)));
}

// Whether every lane of a holds a float whose half is normal (2^-14 <= |x| < 65520).
bool allNormal(__m128i a0, __m128i a1) {
    const __m128i d0 = _mm_sub_epi32(a0, splat(0x38800000u));
    const __m128i d1 = _mm_sub_epi32(a1, splat(0x38800000u));
    const __m128i span = splat(0x477ff000u - 0x38800000u - 1);
    // below the range d is negative, above it d exceeds the span: either sets a lane's top bit
    const __m128i out = _mm_or_si128(_mm_or_si128(_mm_cmpgt_epi32(d0, span), d0),
                                     _mm_or_si128(_mm_cmpgt_epi32(d1, span), d1));
    return _mm_movemask_ps(_mm_castsi128_ps(out)) == 0;
}

// Every float, as half::convert does it:
// - normal halves as above;
// - denormal halves (2^-25 <= |x| < 2^-14, float exponent E from 102 to 112): the significand with
//   its leading bit, shifted right by 113 - E and rounded at bit 12. Only its bits from 12 up count,
//   so the shift is done on those twelve bits T in 16-bit lanes: T * 2^(E - 97) >> 16 is T >> (113 -
//   E), and 2^(E - 97) comes exactly from the float with exponent field E + 30 (E clamped first, so
//   the conversion stays exact for every lane). Smaller magnitudes give +0;
// - overflow and infinities give 0x7c00; a NaN 0x7c00 with its top ten significand bits, or 1 when
//   they are all zero. The overflowing lanes are or'ed into overflow;
// - the sign goes on every result except +0.
__m128i allHalves(__m128i x, __m128i& overflow) {
    const __m128i a = _mm_and_si128(x, splat(0x7fffffffu));
    const __m128i rn = _mm_srli_epi32(_mm_add_epi32(a, splat(0x1000u - 0x38000000u)), 13);

    __m128i exponent = _mm_and_si128(a, splat(0x7f800000u));
    exponent = _mm_min_epi16(_mm_max_epi16(exponent, splat(102u << 23)), splat(112u << 23));
    const __m128i scale = _mm_cvttps_epi32(_mm_castsi128_ps(_mm_add_epi32(exponent, splat(30u << 23))));
    const __m128i top = _mm_or_si128(_mm_and_si128(_mm_srli_epi32(a, 12), splat(0x7ffu)), splat(0x800u));
    const __m128i shifted = _mm_mulhi_epu16(top, scale);
    const __m128i notTiny = _mm_cmpgt_epi32(a, splat(0x33000000u - 1));
    const __m128i rd = _mm_and_si128(_mm_srli_epi32(_mm_add_epi32(shifted, splat(1)), 1), notTiny);

    const __m128i big = _mm_cmpgt_epi32(a, splat(0x477ff000u - 1));
    const __m128i nan = _mm_cmpgt_epi32(a, splat(0x7f800000u));
    const __m128i payload = _mm_max_epi16(_mm_and_si128(_mm_srli_epi32(a, 13), splat(0x3ffu)),
                                          splat(1)); // 16-bit max, upper half 0
    const __m128i rs = _mm_or_si128(_mm_and_si128(payload, nan), splat(0x7c00u));
    overflow = _mm_or_si128(overflow, _mm_andnot_si128(_mm_cmpgt_epi32(a, splat(0x7f800000u - 1)), big));

    __m128i r = select(_mm_cmpgt_epi32(splat(0x38800000u), a), rd, rn);
    r = select(big, rs, r);
    const __m128i sign = _mm_and_si128(_mm_srai_epi32(x, 16), splat(0xffff8000u));
    return _mm_or_si128(r, _mm_andnot_si128(_mm_cmpeq_epi32(r, _mm_setzero_si128()), sign));
}

using Overflow = __m128i;

Overflow noOverflow() {
    return _mm_setzero_si128();
}

bool overflowed(const Overflow& overflow) {
    return _mm_movemask_ps(_mm_castsi128_ps(overflow)) != 0;
}

// Eight floats from in to eight halves at out.
template <bool streamed> void toHalfBlock(const float* in, half* out, Overflow& overflow) {
    const __m128i x0 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in));
    const __m128i x1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + 4));
    const __m128i a0 = _mm_and_si128(x0, splat(0x7fffffffu));
    const __m128i a1 = _mm_and_si128(x1, splat(0x7fffffffu));
    __m128i r;
    if (allNormal(a0, a1))
        r = _mm_packs_epi32(normalHalves(x0, a0), normalHalves(x1, a1));
    else
        r = _mm_packs_epi32(allHalves(x0, overflow), allHalves(x1, overflow));
    if (streamed)
        _mm_stream_si128(reinterpret_cast<__m128i*>(out), r);
    else
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out), r);
}

// ---- half -> float -------------------------------------------------------------------------------

// Four half patterns, zero-extended to 32-bit lanes, as the float table holds them: the exponent
// rebiased by 112 (twice for infinities and NaNs, whose significand, quiet bit included, moves up
// unchanged); a denormal is its significand converted to float and scaled by 2^-24, both exact.
__m128 floats(__m128i w) {
    const __m128i magnitude = _mm_and_si128(w, splat(0x7fffu));
    __m128i r = _mm_add_epi32(_mm_slli_epi32(magnitude, 13), splat(112u << 23));
    r = _mm_add_epi32(r, _mm_and_si128(_mm_cmpgt_epi32(magnitude, splat(0x7bffu)), splat(112u << 23)));
    const __m128i denormal =
        _mm_castps_si128(_mm_mul_ps(_mm_cvtepi32_ps(magnitude), _mm_set1_ps(1.0f / 16777216.0f)));
    r = select(_mm_cmpgt_epi32(splat(0x400u), magnitude), denormal, r);
    return _mm_castsi128_ps(_mm_or_si128(r, _mm_slli_epi32(_mm_and_si128(w, splat(0x8000u)), 16)));
}

template <bool streamed> void toFloatBlock(const half* in, float* out) {
    const __m128i h = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in));
    const __m128 f0 = floats(_mm_unpacklo_epi16(h, _mm_setzero_si128()));
    const __m128 f1 = floats(_mm_unpackhi_epi16(h, _mm_setzero_si128()));
    if (streamed) {
        _mm_stream_ps(out, f0);
        _mm_stream_ps(out + 4, f1);
    } else {
        _mm_storeu_ps(out, f0);
        _mm_storeu_ps(out + 4, f1);
    }
}

#define ZIR_HALF_KERNEL
#define ZIR_HALF_PADDED_PARTS // fewer than eight through the blocks, padded with zeros
#include "core/math/HalfKernelsLoops.inc"
#undef ZIR_HALF_KERNEL
#undef ZIR_HALF_PADDED_PARTS

} // namespace

const Path sse2 = {"sse2", &toHalf, &toFloat};

} // namespace HalfKernels
} // namespace Internal
} // namespace ZIR

#endif
