#ifndef ZIR_CORE_MATH_VECTOROPERATIONS_H
#define ZIR_CORE_MATH_VECTOROPERATIONS_H

// In-place batch operations on the run [first, last) of float4: every vector of the run is
// replaced by its result; first == last (or first past last) touches nothing. There is no
// output array. Nothing allocates and the functions keep no state: runs that do not overlap may
// be processed from several threads at once.
//
// The ...SSE forms load and store each vector with one aligned 128-bit access, so
// a non-empty run must start on a 16-byte boundary; a misaligned one throws InternalException
// before anything is touched. They agree with the scalar forms in meaning, not in every bit:
// - TransformSSE sums each row as (m(i,0)x + m(i,2)z) + (m(i,1)y + m(i,3)w); Transform is the
//   matrix-vector product, from +0.0f left to right. The matrix is read once, before the run.
// - NormalizeSSE sums the squares in pairs, (y^2 + w^2) + (x^2 + z^2), and multiplies by
//   1/sqrt(s) only when s >= 2^-23; a shorter vector (or a NaN s) is multiplied by 0, so it becomes
//   a zero vector of its own signs, and with a NaN s its finite lanes become zeros and the others
//   NaN. Normalize is normalize(float4&) on each vector: all NaN for a NaN length.
// - NormalizeFastSSE multiplies by the processor's reciprocal-square-root estimate of the same
//   sum, unrefined (about 12 bits) and without cut-off: a zero vector becomes all NaN.
// - Homogenize divides x, y, z by w and sets w = 1 when w > 2^-23 (ordered: a NaN w does not
//   qualify); HomogenizeSSE multiplies all four lanes by 1/w instead, so w becomes w * (1/w),
//   not always exactly 1. Vectors that do not qualify are left exactly as they are.
// Elsewhere than on x86-64 the ...SSE forms compute the same formulas in portable code
// (NormalizeFastSSE with an exact 1/sqrt) and SupportsSSE() is false.

#include <zir/core/ZIRCoreExport.h>
#include <zir/core/math/Matrix.h>
#include <zir/core/math/Vector.h>

namespace ZIR {

ZIR_CORE_EXPORT void Transform(const float4x4& m, float4* first, const float4* last);
ZIR_CORE_EXPORT void TransformSSE(const float4x4& m, float4* first, const float4* last);

ZIR_CORE_EXPORT void Normalize(float4* first, const float4* last);
ZIR_CORE_EXPORT void NormalizeSSE(float4* first, const float4* last);
ZIR_CORE_EXPORT void NormalizeFastSSE(float4* first, const float4* last);

ZIR_CORE_EXPORT void Homogenize(float4* first, const float4* last);
ZIR_CORE_EXPORT void HomogenizeSSE(float4* first, const float4* last);

// True when the processor reports SSE2 (CPUID function 1, EDX bit 26); false when the processor
// offers no function 1, and on processors other than x86-64.
ZIR_CORE_EXPORT bool SupportsSSE();

} // namespace ZIR

#endif
