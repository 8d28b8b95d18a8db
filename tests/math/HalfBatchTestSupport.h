#ifndef ZIR_TESTS_MATH_HALFBATCHTESTSUPPORT_H
#define ZIR_TESTS_MATH_HALFBATCHTESTSUPPORT_H

// Helpers of the batch conversion tests: the paths this processor offers, the floating-point
// control states the results must not depend on, a record of the first mismatches of a sweep, and
// the floats around every rounding boundary.

#include "math/HalfReference.h"
#include "support/BitCasts.h"
#include "support/SweepReport.h"

#include <cfenv>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#if defined(__x86_64__)
#include <cpuid.h>
#include <xmmintrin.h>
#endif

namespace HalfBatchTest {

// The paths, widest first, by the names ZIR_HALF_CONVERSION and HalfConversionPath() use.
const char* const kPaths[] = {"avx512", "avx2", "sse2", "portable"};

#if defined(__x86_64__)
// F16C (CPUID function 1, ECX bit 29), which the compilers' feature test does not always know.
inline bool processorHasF16c() {
    unsigned int eax = 0, ebx = 0, ecx = 0, edx = 0;
    return __get_cpuid(1, &eax, &ebx, &ecx, &edx) != 0 && ((ecx >> 29) & 1u) != 0;
}
#endif

// Whether this processor can run the path, asked of the processor here, apart from the library
// (the compilers' feature test includes the operating system's support for the wide registers).
inline bool processorOffers(const char* path) {
    const std::string p = path;
    if (p == "portable")
        return true;
#if defined(__x86_64__)
    if (p == "sse2")
        return __builtin_cpu_supports("sse2") != 0;
    if (p == "avx2")
        return __builtin_cpu_supports("avx2") && processorHasF16c();
    if (p == "avx512")
        return __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") &&
               __builtin_cpu_supports("avx512vl") && __builtin_cpu_supports("avx2") && processorHasF16c();
#endif
    return false;
}

inline const char* widestOffered() {
    for (const char* p : kPaths) {
        if (processorOffers(p))
            return p;
    }
    return "portable";
}

// Whether this process sees floating-point conditions at all (valgrind does not model them).
inline bool conditionsObservable() {
    std::feclearexcept(FE_ALL_EXCEPT);
    volatile float big = 1e30f;
    volatile float product = big * big;
    (void)product;
    const bool seen = std::fetestexcept(FE_OVERFLOW) != 0;
    std::feclearexcept(FE_ALL_EXCEPT);
    return seen;
}

// A state of the SSE control register: flush-to-zero and denormals-are-zero with one rounding mode.
// On 64-bit ARM the same state is set in FPCR: flush-to-zero (FZ, which flushes inputs as well)
// and the rounding mode.
struct ControlState {
    const char* name;
    unsigned int bits; // MXCSR bits set on top of the default (0x1f80, status flags clear)
};

const ControlState kHostileStates[] = {
    {"FTZ+DAZ, to nearest", 0x8040u},
    {"FTZ+DAZ, downward", 0x8040u | 0x2000u},
    {"FTZ+DAZ, upward", 0x8040u | 0x4000u},
    {"FTZ+DAZ, toward zero", 0x8040u | 0x6000u},
};
const std::size_t kHostileStateCount = sizeof kHostileStates / sizeof kHostileStates[0];

#if defined(__aarch64__)
inline std::uint64_t readFpcr() {
    std::uint64_t fpcr = 0;
    __asm__ volatile("mrs %0, fpcr" : "=r"(fpcr));
    return fpcr;
}
inline void writeFpcr(std::uint64_t fpcr) {
    __asm__ volatile("msr fpcr, %0" : : "r"(fpcr));
}
// The FPCR of an MXCSR state: FZ (bit 24) for flush-to-zero, and the rounding mode (bits 22-23:
// nearest, upward, downward, toward zero) for MXCSR's (bits 13-14: nearest, downward, upward,
// toward zero).
inline std::uint64_t fpcrOf(std::uint64_t fpcr, unsigned int mxcsrBits) {
    static const std::uint64_t kRounding[4] = {0u, 2u, 1u, 3u};
    fpcr &= ~((std::uint64_t{1} << 24) | (std::uint64_t{3} << 22));
    if ((mxcsrBits & 0x8000u) != 0)
        fpcr |= std::uint64_t{1} << 24;
    return fpcr | kRounding[(mxcsrBits >> 13) & 3u] << 22;
}
#endif

// The control bits in force on this thread (the status flags left out), or 0 where there are none.
inline std::uint64_t controlBits() {
#if defined(__x86_64__)
    return _mm_getcsr() & ~0x3fu;
#elif defined(__aarch64__)
    return readFpcr(); // the status flags are in FPSR
#else
    return 0;
#endif
}

// Sets the state (none for null, and none on processors other than x86-64 and 64-bit ARM) for its
// lifetime, on this thread, then puts back what was there.
class ScopedControl {
public:
    explicit ScopedControl(const ControlState* state) {
        if (state == nullptr)
            return;
#if defined(__x86_64__)
        saved_ = _mm_getcsr();
        set_ = true;
        _mm_setcsr(0x1f80u | state->bits);
#elif defined(__aarch64__)
        saved_ = readFpcr();
        set_ = true;
        writeFpcr(fpcrOf(saved_, state->bits));
#endif
    }
    ~ScopedControl() {
        if (!set_)
            return;
#if defined(__x86_64__)
        _mm_setcsr(static_cast<unsigned int>(saved_));
#elif defined(__aarch64__)
        writeFpcr(saved_);
#endif
    }
    ScopedControl(const ScopedControl&) = delete;
    ScopedControl& operator=(const ScopedControl&) = delete;

private:
    std::uint64_t saved_ = 0;
    bool set_ = false;
};

using ZIRTest::hex;
using ZIRTest::Mismatches;

// Both signs of: zeros, float denormals, the floats within two patterns of every midpoint between
// adjacent halves (the ties and their neighbours), of 2^-25, of the overflow threshold 65520, of
// infinity, and NaNs with payloads in the top, middle and low significand bits.
inline std::vector<float> edgeFloats() {
    std::vector<std::uint32_t> patterns = {0x00000000u, 0x00000001u, 0x007fffffu, 0x00800000u, 0x7f7fffffu,
                                           0x7f800000u, 0x7f800001u, 0x7f802000u, 0x7fbfffffu, 0x7fc00000u,
                                           0x7fc00001u, 0x7fffe000u, 0x7fffffffu, 0x33000000u, 0x32ffffffu};
    const std::uint32_t threshold = ZIRTest::floatBits(65520.0f);
    for (std::uint32_t d = threshold - 2; d <= threshold + 2; ++d)
        patterns.push_back(d);
    for (std::uint32_t h = 0; h < 0x7bffu; ++h) {
        const double mid = (HalfReference::halfValue(static_cast<std::uint16_t>(h)) +
                            HalfReference::halfValue(static_cast<std::uint16_t>(h + 1))) /
                           2;
        const std::uint32_t m = ZIRTest::floatBits(static_cast<float>(mid)); // exact
        for (std::uint32_t d = m - 2; d <= m + 2; ++d)
            patterns.push_back(d);
    }
    std::vector<float> floats;
    for (std::uint32_t p : patterns) {
        floats.push_back(ZIRTest::floatFromBits(p));
        floats.push_back(ZIRTest::floatFromBits(p | 0x80000000u));
    }
    return floats;
}

} // namespace HalfBatchTest

#endif
