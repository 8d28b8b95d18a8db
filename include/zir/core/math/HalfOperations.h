#ifndef ZIR_CORE_MATH_HALFOPERATIONS_H
#define ZIR_CORE_MATH_HALFOPERATIONS_H

// Whole runs converted between float and half. Every result is bit for bit the result of the
// per-value conversion of half (ties away from zero, +0 for every zero and every magnitude below
// 2^-25, a NaN's sign and top ten significand bits kept, a half NaN widened with its quiet bit as it
// is), whatever the processor's floating-point control state (flush-to-zero, denormals-are-zero,
// rounding mode) says. ConvertToHalf raises the floating-point overflow condition (with inexact,
// which accompanies every overflow), once, after the whole run is written, exactly when at least one
// float of the run overflows; nothing else raises or clears a floating-point condition.
//
// [first, last) is the input run and out the start of the output run of the same length; first ==
// last (or first past last) converts nothing and touches nothing. No alignment is asked of either
// run beyond their types' own, any length works, and the two runs must not overlap: a non-empty run
// with a null out or overlapping runs throw InternalException before anything is written. Nothing
// allocates and nothing is kept between calls except the choice of path; runs that do not overlap
// may be converted from several threads at once.
//
// The widest path the processor offers is chosen at the first call, from the CPUID answers: AVX-512
// (F, BW, VL), AVX2 with F16C, SSE2, and the portable per-value loop on processors other than x86-64.
// The environment variable ZIR_HALF_CONVERSION, read at that first call, names the widest path
// allowed: "avx512", "avx2", "sse2" or "portable"; a path the processor lacks is never used (the
// next narrower one is), and an unset, empty or unknown value allows them all. Every path gives the
// same results.

#include <zir/core/ZIRCoreExport.h>
#include <zir/core/math/Half.h>

namespace ZIR {

ZIR_CORE_EXPORT void ConvertToHalf(const float* first, const float* last, half* out);
ZIR_CORE_EXPORT void ConvertToFloat(const half* first, const half* last, float* out);

// The path this process converts with, chosen at the first call of any of the three functions:
// "avx512", "avx2", "sse2" or "portable".
ZIR_CORE_EXPORT const char* HalfConversionPath();

} // namespace ZIR

#endif
