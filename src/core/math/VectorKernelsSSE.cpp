// The batch vector kernels in SSE intrinsics, for x86-64.

#include "core/math/VectorKernels.h"

#if !defined(__x86_64__) && !defined(_M_X64)
#error                                                                                                       \
    "VectorKernelsSSE.cpp is for x86-64 processors: src/core/CMakeLists.txt chooses VectorKernelsPortable.cpp elsewhere"
#endif

#include <immintrin.h>

namespace ZIR {
namespace Internal {

namespace {

// The components of a run lie back to back; this is the address one past its last component.
const float* end(const float4* last) {
    return reinterpret_cast<const float*>(last);
}

template <int lane> inline __m128 broadcast(__m128 v) {
    return _mm_shuffle_ps(v, v, _MM_SHUFFLE(lane, lane, lane, lane));
}

// Lane 0: (y^2 + w^2) + (x^2 + z^2) of v; the other lanes are of no use.
inline __m128 squaredLength(__m128 v) {
    const __m128 q = _mm_mul_ps(v, v);
    const __m128 t = _mm_add_ps(q, _mm_movehl_ps(q, q)); // (x^2 + z^2, y^2 + w^2, ...)
    return _mm_add_ss(broadcast<1>(t), t);
}

// The same sum for four vectors at once, one per lane, with the same pairing.
inline __m128 squaredLengths(__m128 a, __m128 b, __m128 c, __m128 d) {
    a = _mm_mul_ps(a, a);
    b = _mm_mul_ps(b, b);
    c = _mm_mul_ps(c, c);
    d = _mm_mul_ps(d, d);
    // (a0 + a2, b0 + b2, a1 + a3, b1 + b3) and the same for c, d
    const __m128 ab = _mm_add_ps(_mm_unpacklo_ps(a, b), _mm_unpackhi_ps(a, b));
    const __m128 cd = _mm_add_ps(_mm_unpacklo_ps(c, d), _mm_unpackhi_ps(c, d));
    return _mm_add_ps(_mm_movehl_ps(cd, ab), _mm_movelh_ps(ab, cd));
}

// Lanes of v where mask is set, 1 elsewhere: a divisor that raises no floating-point condition
// for the lanes whose result is thrown away.
inline __m128 orOne(__m128 mask, __m128 v) {
    __m128 divisor = _mm_or_ps(_mm_and_ps(mask, v), _mm_andnot_ps(mask, _mm_set1_ps(1.0f)));
#if defined(__GNUC__)
    // Without the barrier a compiler may divide the original lanes and select afterwards, which
    // gives the same results but raises the conditions this is here to avoid.
    __asm__("" : "+x"(divisor));
#endif
    return divisor;
}

// 1/sqrt(s) where eps <= s, else 0 (NaN included), lane by lane.
inline __m128 normalizingFactors(__m128 s) {
    const __m128 qualifies = _mm_cmple_ps(_mm_set1_ps(kBatchEpsilon), s);
    const __m128 factor = _mm_div_ps(_mm_set1_ps(1.0f), _mm_sqrt_ps(orOne(qualifies, s)));
    return _mm_and_ps(qualifies, factor);
}

// Four vectors that lie back to back, as the four-at-a-time loops take them.
struct Quad {
    __m128 a, b, c, d;
};

inline Quad loadQuad(const float* p) {
    return Quad{_mm_load_ps(p), _mm_load_ps(p + 4), _mm_load_ps(p + 8), _mm_load_ps(p + 12)};
}

// Stores each vector of q multiplied by its lane of f.
inline void storeScaled(float* p, const Quad& q, __m128 f) {
    _mm_store_ps(p, _mm_mul_ps(q.a, broadcast<0>(f)));
    _mm_store_ps(p + 4, _mm_mul_ps(q.b, broadcast<1>(f)));
    _mm_store_ps(p + 8, _mm_mul_ps(q.c, broadcast<2>(f)));
    _mm_store_ps(p + 12, _mm_mul_ps(q.d, broadcast<3>(f)));
}

// The columns of m: lane i of (c0 x + c2 z) + (c1 y + c3 w) is exactly
// (m(i,0) x + m(i,2) z) + (m(i,1) y + m(i,3) w), with no horizontal add.
struct Columns {
    __m128 c0, c1, c2, c3;
};

inline __m128 transformOne(const Columns& m, __m128 v) {
    const __m128 xz = _mm_add_ps(_mm_mul_ps(m.c0, broadcast<0>(v)), _mm_mul_ps(m.c2, broadcast<2>(v)));
    const __m128 yw = _mm_add_ps(_mm_mul_ps(m.c1, broadcast<1>(v)), _mm_mul_ps(m.c3, broadcast<3>(v)));
    return _mm_add_ps(xz, yw);
}

} // namespace

void transformKernel(const float4x4& m, float4* first, const float4* last) {
    Columns c{_mm_loadu_ps(m.begin()), _mm_loadu_ps(m.begin() + 4), _mm_loadu_ps(m.begin() + 8),
              _mm_loadu_ps(m.begin() + 12)};
    _MM_TRANSPOSE4_PS(c.c0, c.c1, c.c2, c.c3);
    float* p = first->begin();
    const float* const stop = end(last);
    for (; p < stop; p += 4)
        _mm_store_ps(p, transformOne(c, _mm_load_ps(p)));
}

void normalizeKernel(float4* first, const float4* last) {
    float* p = first->begin();
    const float* const stop = end(last);
    // Four vectors share one square root and one division.
    for (; stop - p >= 16; p += 16) {
        const Quad q = loadQuad(p);
        storeScaled(p, q, normalizingFactors(squaredLengths(q.a, q.b, q.c, q.d)));
    }
    for (; p < stop; p += 4) {
        const __m128 v = _mm_load_ps(p);
        _mm_store_ps(p, _mm_mul_ps(v, broadcast<0>(normalizingFactors(squaredLength(v)))));
    }
}

void normalizeFastKernel(float4* first, const float4* last) {
    for (float* p = first->begin(); p < end(last); p += 4) {
        const __m128 v = _mm_load_ps(p);
        _mm_store_ps(p, _mm_mul_ps(v, broadcast<0>(_mm_rsqrt_ss(squaredLength(v)))));
    }
}

void homogenizeKernel(float4* first, const float4* last) {
    const __m128 one = _mm_set1_ps(1.0f);
    const __m128 epsilon = _mm_set1_ps(kBatchEpsilon);
    float* p = first->begin();
    const float* const stop = end(last);
    // Four vectors share one division; vectors whose w does not qualify are not stored at all.
    for (; stop - p >= 16; p += 16) {
        const Quad q = loadQuad(p);
        const __m128 w = _mm_movehl_ps(_mm_unpackhi_ps(q.c, q.d), _mm_unpackhi_ps(q.a, q.b)); // the four w
        const __m128 mask = _mm_cmpgt_ps(w, epsilon);
        const __m128 r = _mm_div_ps(one, orOne(mask, w));
        const int qualifies = _mm_movemask_ps(mask);
        if (qualifies == 0xf) {
            storeScaled(p, q, r);
        } else {
            if (qualifies & 1)
                _mm_store_ps(p, _mm_mul_ps(q.a, broadcast<0>(r)));
            if (qualifies & 2)
                _mm_store_ps(p + 4, _mm_mul_ps(q.b, broadcast<1>(r)));
            if (qualifies & 4)
                _mm_store_ps(p + 8, _mm_mul_ps(q.c, broadcast<2>(r)));
            if (qualifies & 8)
                _mm_store_ps(p + 12, _mm_mul_ps(q.d, broadcast<3>(r)));
        }
    }
    for (; p < stop; p += 4) {
        const __m128 v = _mm_load_ps(p);
        const __m128 w = broadcast<3>(v);
        if (_mm_cvtss_f32(w) > kBatchEpsilon)
            _mm_store_ps(p, _mm_mul_ps(v, _mm_div_ps(one, w)));
    }
}

} // namespace Internal
} // namespace ZIR
