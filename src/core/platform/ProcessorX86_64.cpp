#include "core/platform/Platform.h"

#if !defined(__x86_64__) && !defined(_M_X64)
#error                                                                                                       \
    "ProcessorX86_64.cpp is for x86-64 processors: src/core/CMakeLists.txt chooses ProcessorOther.cpp elsewhere"
#endif

#include <cpuid.h>
#include <immintrin.h>

namespace ZIR {
namespace Platform {

void cpuRelax() {
    _mm_pause();
}

bool processorHasSSE2() {
    // __get_cpuid_count first asks for the highest function; a processor without function 1
    // counts as a failed query.
    unsigned int eax = 0, ebx = 0, ecx = 0, edx = 0;
    if (__get_cpuid_count(1, 0, &eax, &ebx, &ecx, &edx) == 0)
        return false;
    return (edx & (1u << 26)) != 0;
}

} // namespace Platform
} // namespace ZIR
