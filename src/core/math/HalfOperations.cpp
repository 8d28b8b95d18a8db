// The batch half conversions: the path chosen once per process, and the runs handed to it.

#include <zir/core/math/HalfOperations.h>

#include <zir/core/exceptions/Assert.h>

#include "core/math/HalfKernels.h"
#include "core/platform/Platform.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace ZIR {

namespace {

// How wide a path ZIR_HALF_CONVERSION allows: 3 avx512, 2 avx2, 1 sse2, 0 portable; 3 for any other
// value and when it is unset.
int widestAllowed() {
    const char* allowed = std::getenv("ZIR_HALF_CONVERSION");
    if (allowed == nullptr)
        return 3;
    const char* const names[] = {"portable", "sse2", "avx2", "avx512"};
    for (int k = 0; k < 4; ++k) {
        if (std::strcmp(allowed, names[k]) == 0)
            return k;
    }
    return 3;
}

// The widest path that the processor offers and that ZIR_HALF_CONVERSION allows.
const Internal::HalfKernels::Path& choosePath() {
    const int limit = widestAllowed();
#if defined(__x86_64__)
    const Internal::Platform::ProcessorFeatures features = Internal::Platform::queryProcessorFeatures();
    if (limit >= 3 && features.avx512)
        return Internal::HalfKernels::avx512;
    if (limit >= 2 && features.avx2F16c)
        return Internal::HalfKernels::avx2F16c;
    if (limit >= 1 && features.sse2)
        return Internal::HalfKernels::sse2;
#else
    (void)limit; // only the portable path exists here
#endif
    return Internal::HalfKernels::portable;
}

const Internal::HalfKernels::Path& path() {
    static const Internal::HalfKernels::Path& chosen = choosePath();
    return chosen;
}

// Whether the byte ranges [a, a + aBytes) and [b, b + bBytes) share a byte.
bool overlap(const void* a, std::size_t aBytes, const void* b, std::size_t bBytes) {
    const std::uintptr_t x = reinterpret_cast<std::uintptr_t>(a);
    const std::uintptr_t y = reinterpret_cast<std::uintptr_t>(b);
    return x < y + bBytes && y < x + aBytes;
}

// The number of values of [first, last), 0 when it is empty; a non-empty run needs an output run
// that does not overlap it.
template <class In, class Out> std::size_t runLength(const In* first, const In* last, const Out* out) {
    if (!(first < last))
        return 0;
    const std::size_t n = static_cast<std::size_t>(last - first);
    ZIR_ASSERT(out != nullptr);
    ZIR_ASSERT(!overlap(first, n * sizeof(In), out, n * sizeof(Out)));
    return n;
}

// Raises the overflow condition the way the per-value conversion does: by converting a float that
// overflows.
void raiseOverflow() {
    volatile float tooLarge = 65520.0f;
    const half h(tooLarge);
    (void)h;
}

} // namespace

void ConvertToHalf(const float* first, const float* last, half* out) {
    const std::size_t n = runLength(first, last, out);
    if (n != 0 && path().toHalf(first, n, out))
        raiseOverflow();
}

void ConvertToFloat(const half* first, const half* last, float* out) {
    const std::size_t n = runLength(first, last, out);
    if (n != 0)
        path().toFloat(first, n, out);
}

const char* HalfConversionPath() {
    return path().name;
}

} // namespace ZIR
