#ifndef ZIR_SRC_CORE_PLATFORM_PROCESSORFEATURES_H
#define ZIR_SRC_CORE_PLATFORM_PROCESSORFEATURES_H

// What the processor and the operating system together let this process execute. Internal.

namespace ZIR {
namespace Platform {

struct ProcessorFeatures {
    bool sse2 = false;
    // AVX2 and F16C, with the 256-bit register state enabled by the operating system.
    bool avx2F16c = false;
    // AVX-512 F, BW and VL, with the 512-bit and mask register state enabled by the operating system.
    bool avx512 = false;
};

// Asks the processor (CPUID and XGETBV) on every call; callers keep the answer. All false on
// processors other than x86-64.
ProcessorFeatures queryProcessorFeatures();

} // namespace Platform
} // namespace ZIR

#endif
