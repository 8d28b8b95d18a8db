// The loops behind the ...SSE batch forms of VectorOperations.h.
//
// The build compiles one set: VectorKernelsSSE.cpp (SSE intrinsics) on x86-64,
// VectorKernelsPortable.cpp (the same formulas in portable code, NormalizeFastSSE with an exact
// 1/sqrt) elsewhere.
//
// Every kernel takes a non-empty run [first, last) whose first vector lies on a 16-byte boundary;
// the public forms check both before they call it.
#ifndef ZIR_SRC_CORE_MATH_VECTORKERNELS_H
#define ZIR_SRC_CORE_MATH_VECTORKERNELS_H

#include <zir/core/math/Matrix.h>
#include <zir/core/math/Vector.h>

#include <limits>

namespace ZIR {
namespace Internal {

// 2^-23: below it a squared length is too short to normalize and a w too small to divide by.
constexpr float kBatchEpsilon = std::numeric_limits<float>::epsilon();

void transformKernel(const float4x4& m, float4* first, const float4* last);
void normalizeKernel(float4* first, const float4* last);
void normalizeFastKernel(float4* first, const float4* last);
void homogenizeKernel(float4* first, const float4* last);

} // namespace Internal
} // namespace ZIR

#endif
