// The processor layer on x86-64: CPUID and XGETBV for the features, PAUSE for spinning.

#include "core/platform/Platform.h"

#if !defined(__x86_64__) && !defined(_M_X64)
#error                                                                                                       \
    "ProcessorX86_64.cpp is for x86-64 processors: src/core/CMakeLists.txt chooses ProcessorOther.cpp elsewhere"
#endif

// The processor is asked through the compiler: GCC's and clang's <cpuid.h> and inline assembly, or
// MSVC's intrinsics.
#if defined(_MSC_VER) && !defined(__clang__)
#define ZIR_MSVC_INTRINSICS 1
#include <intrin.h>
#else
#include <cpuid.h>
#endif
#include <immintrin.h>

namespace ZIR {
namespace Internal {
namespace Platform {

void cpuRelax() {
    _mm_pause();
}

namespace {

bool has(unsigned int reg, int bit) {
    return ((reg >> bit) & 1u) != 0;
}

// CPUID function `leaf`, sub-function `sub`, into eax, ebx, ecx and edx. The highest function is
// asked first: a processor without the function counts as a failed query (false).
bool cpuid(unsigned int leaf, unsigned int sub, unsigned int& eax, unsigned int& ebx, unsigned int& ecx,
           unsigned int& edx) {
#if defined(ZIR_MSVC_INTRINSICS)
    int r[4] = {};
    __cpuid(r, static_cast<int>(leaf & 0x80000000u));
    if (static_cast<unsigned int>(r[0]) < leaf)
        return false;
    __cpuidex(r, static_cast<int>(leaf), static_cast<int>(sub));
    eax = static_cast<unsigned int>(r[0]);
    ebx = static_cast<unsigned int>(r[1]);
    ecx = static_cast<unsigned int>(r[2]);
    edx = static_cast<unsigned int>(r[3]);
    return true;
#else
    return __get_cpuid_count(leaf, sub, &eax, &ebx, &ecx, &edx) != 0;
#endif
}

// The register state the operating system saves and restores (XCR0); 0 without OSXSAVE.
unsigned int enabledState(unsigned int leaf1Ecx) {
    if (!has(leaf1Ecx, 27))
        return 0;
#if defined(ZIR_MSVC_INTRINSICS)
    return static_cast<unsigned int>(_xgetbv(0));
#else
    unsigned int lo = 0, hi = 0;
    __asm__ volatile("xgetbv" : "=a"(lo), "=d"(hi) : "c"(0));
    return lo;
#endif
}

// CPUID function 1; false when the processor cannot be asked.
bool leaf1(unsigned int& ecx, unsigned int& edx) {
    unsigned int eax = 0, ebx = 0;
    return cpuid(1, 0, eax, ebx, ecx, edx);
}

} // namespace

ProcessorFeatures queryProcessorFeatures() {
    ProcessorFeatures f;
    unsigned int ecx = 0, edx = 0;
    if (!leaf1(ecx, edx))
        return f;
    f.sse2 = has(edx, 26);
    const unsigned int state = enabledState(ecx);
    const bool ymmState = (state & 0x6u) == 0x6u;      // SSE and AVX state
    const bool zmmState = (state & 0xe6u) == 0xe6u;    // and the opmask and both halves of the zmm state
    const bool avxF16c = has(ecx, 28) && has(ecx, 29); // AVX, F16C
    unsigned int eax7 = 0, ebx7 = 0, ecx7 = 0, edx7 = 0;
    if (!cpuid(7, 0, eax7, ebx7, ecx7, edx7))
        return f;
    f.avx2F16c = ymmState && avxF16c && has(ebx7, 5);
    f.avx512 = f.avx2F16c && zmmState && has(ebx7, 16) && has(ebx7, 30) && has(ebx7, 31); // F, BW, VL
    return f;
}

// Function 1 alone: the register state and function 7 do not matter here.
bool processorHasSSE2() {
    unsigned int ecx = 0, edx = 0;
    return leaf1(ecx, edx) && has(edx, 26);
}

} // namespace Platform
} // namespace Internal
} // namespace ZIR
