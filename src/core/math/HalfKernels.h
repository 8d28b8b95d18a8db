// The paths of the batch half conversions, of which HalfOperations.cpp chooses one per process.
//
// Each path computes, for every element, exactly what the per-value conversion of half computes.
// The paths work with integer operations; a floating-point instruction (the processor's float ->
// half conversion among them) computes only exact results on the lanes it is given (the AVX-512 path
// masks off the others, and a masked-off lane raises nothing), so the control and status register
// (flush-to-zero, denormals-are-zero, rounding mode, exception masks) neither changes a result nor
// records a condition. A toHalf kernel returns whether a float overflowed, and its caller raises the
// condition.
#ifndef ZIR_SRC_CORE_MATH_HALFKERNELS_H
#define ZIR_SRC_CORE_MATH_HALFKERNELS_H

#include <zir/core/math/Half.h>

#include <cstddef>

namespace ZIR {
namespace Internal {
namespace HalfKernels {

// Runs of this many values or more (48 MiB of floats and halves read and written) are written with
// streaming stores, around the caches: measured faster once a run no longer fits the last-level
// cache, while a shorter result stays in the caches for a caller who reads it next.
constexpr std::size_t kStreamedFrom = std::size_t(1) << 23;

struct Path {
    const char* name;
    bool (*toHalf)(const float* in, std::size_t n, half* out);
    void (*toFloat)(const half* in, std::size_t n, float* out);
};

// Every processor: one value at a time, float -> half without a branch, half -> float by the table.
extern const Path portable;

#if defined(__x86_64__)
extern const Path sse2;
extern const Path avx2F16c; // AVX2 and F16C
extern const Path avx512;   // AVX-512 F, BW and VL
#endif

} // namespace HalfKernels
} // namespace Internal
} // namespace ZIR

#endif
