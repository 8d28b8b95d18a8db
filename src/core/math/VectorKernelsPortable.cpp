// The batch vector kernels in portable code, for processors other than x86-64.

#include "core/math/VectorKernels.h"

#include <cmath>
#include <cstddef>

namespace ZIR {
namespace Internal {

namespace {

// Transforms, normalizes and homogenizes runs of float4 in place, one vector at a time. Sums pair
// x with z and y with w as the SSE kernels do, because regrouping floating-point additions can
// change the rounding.
float pairedSquaredLength(const float4& v) {
    return (v.y * v.y + v.w * v.w) + (v.x * v.x + v.z * v.z);
}

void scale(float4& v, float f) {
    v.x *= f;
    v.y *= f;
    v.z *= f;
    v.w *= f;
}

} // namespace

void transformKernel(const float4x4& m, float4* first, const float4* last) {
    const float4x4 a = m;
    for (; first < last; ++first) {
        // Each row needs all four original components, while the loop below overwrites them one by
        // one.
        const float4 v = *first;
        for (std::size_t i = 0; i < 4; ++i)
            (*first)[i] = (a(i, 0) * v.x + a(i, 2) * v.z) + (a(i, 1) * v.y + a(i, 3) * v.w);
    }
}

void normalizeKernel(float4* first, const float4* last) {
    for (; first < last; ++first) {
        const float s = pairedSquaredLength(*first);
        // A NaN sum fails the comparison and takes factor 0; (0, 3, 0, 4) has s = 25 and factor
        // 0.2.
        scale(*first, kBatchEpsilon <= s ? 1.0f / std::sqrt(s) : 0.0f);
    }
}

void normalizeFastKernel(float4* first, const float4* last) {
    for (; first < last; ++first)
        scale(*first, 1.0f / std::sqrt(pairedSquaredLength(*first)));
}

void homogenizeKernel(float4* first, const float4* last) {
    for (; first < last; ++first)
        if (first->w > kBatchEpsilon)
            scale(*first, 1.0f / first->w);
}

} // namespace Internal
} // namespace ZIR
