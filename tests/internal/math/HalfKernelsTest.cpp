// The batch half kernels of every path this processor offers, called directly: no read or write
// outside the runs they are given, even where a run ends or starts on a page that is followed or
// preceded by one that cannot be touched.

#include "core/math/HalfKernels.h"
#include "core/platform/Platform.h"

#include "support/GuardedPage.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

using ZIR::half;

namespace {

// Paths the processor can run, the portable one first.
std::vector<const ZIR::Internal::HalfKernels::Path*> offeredPaths() {
    std::vector<const ZIR::Internal::HalfKernels::Path*> paths = {&ZIR::Internal::HalfKernels::portable};
#if defined(__x86_64__)
    const ZIR::Internal::Platform::ProcessorFeatures features =
        ZIR::Internal::Platform::queryProcessorFeatures();
    if (features.sse2)
        paths.push_back(&ZIR::Internal::HalfKernels::sse2);
    if (features.avx2F16c)
        paths.push_back(&ZIR::Internal::HalfKernels::avx2F16c);
    if (features.avx512)
        paths.push_back(&ZIR::Internal::HalfKernels::avx512);
#endif
    return paths;
}

using ZIRTest::GuardedPage;

// n values of T, placed either at the start of the page or ending at its end.
template <class T> T* runIn(const GuardedPage& page, std::size_t n, bool atEnd) {
    return atEnd ? reinterpret_cast<T*>(page.end()) - n : reinterpret_cast<T*>(page.begin());
}

TEST(HalfKernels, RunsAtPageEdgesAreReadAndWrittenWithinThemselves) {
    GuardedPage in, out;
    ASSERT_TRUE(in.ready() && out.ready());
    std::string bad;
    for (const ZIR::Internal::HalfKernels::Path* path : offeredPaths()) {
        for (std::size_t n = 1; n <= 70; ++n) {
            for (int placement = 0; placement < 4; ++placement) {
                const bool inAtEnd = (placement & 1) != 0, outAtEnd = (placement & 2) != 0;
                float* floats = runIn<float>(in, n, inAtEnd);
                half* halves = runIn<half>(out, n, outAtEnd);
                for (std::size_t i = 0; i < n; ++i)
                    floats[i] = 0.5f + static_cast<float>(i);
                path->toHalf(floats, n, halves);
                for (std::size_t i = 0; i < n; ++i)
                    if (halves[i].bits() != half(floats[i]).bits())
                        bad += std::string(path->name) + " toHalf n " + std::to_string(n) + "; ";

                const half* source = runIn<half>(in, n, inAtEnd);
                std::memcpy(runIn<half>(in, n, inAtEnd), halves, n * sizeof(half));
                float* back = runIn<float>(out, n, outAtEnd);
                path->toFloat(source, n, back);
                for (std::size_t i = 0; i < n; ++i)
                    if (back[i] != 0.5f + static_cast<float>(i))
                        bad += std::string(path->name) + " toFloat n " + std::to_string(n) + "; ";
            }
        }
    }
    EXPECT_EQ(bad, "");
}

} // namespace
