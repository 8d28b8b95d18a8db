// The batch operations on runs of float4: the scalar loops, and the checks before the SSE kernels.

#include <zir/core/math/VectorOperations.h>

#include <zir/core/exceptions/Assert.h>
#include <zir/core/memory/ZIRMemoryPrivate.h>

#include "core/math/VectorKernels.h"
#include "core/platform/Platform.h"

namespace ZIR {

using Internal::kBatchEpsilon;

void Transform(const float4x4& m, float4* first, const float4* last) {
    for (; first < last; ++first)
        *first = m * *first;
}

void Normalize(float4* first, const float4* last) {
    for (; first < last; ++first)
        normalize(*first);
}

void Homogenize(float4* first, const float4* last) {
    for (; first < last; ++first) {
        float4& v = *first;
        const float w = v.w;
        // A w at or below kBatchEpsilon, or a NaN, fails this test and leaves the whole vector as
        // it was, w included.
        if (w > kBatchEpsilon) {
            v.x = v.x / w;
            v.y = v.y / w;
            v.z = v.z / w;
            v.w = 1.0f;
        }
    }
}

// The SSE forms check the run here, each with an assertion of its own, and leave the loop to the
// kernel the build chose for the processor.

void TransformSSE(const float4x4& m, float4* first, const float4* last) {
    if (!(first < last))
        return;
    // An empty run has already returned, so its pointer needs no alignment.
    ZIR_ASSERT(isAligned(first, 16));
    Internal::transformKernel(m, first, last);
}

void NormalizeSSE(float4* first, const float4* last) {
    if (!(first < last))
        return;
    ZIR_ASSERT(isAligned(first, 16));
    Internal::normalizeKernel(first, last);
}

void NormalizeFastSSE(float4* first, const float4* last) {
    if (!(first < last))
        return;
    ZIR_ASSERT(isAligned(first, 16));
    Internal::normalizeFastKernel(first, last);
}

void HomogenizeSSE(float4* first, const float4* last) {
    if (!(first < last))
        return;
    ZIR_ASSERT(isAligned(first, 16));
    Internal::homogenizeKernel(first, last);
}

bool SupportsSSE() {
    return Internal::Platform::processorHasSSE2();
}

} // namespace ZIR
