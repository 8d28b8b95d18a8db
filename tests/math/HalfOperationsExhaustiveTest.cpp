// Every float pattern and every half pattern through every path this processor offers, each forced
// with ZIR_HALF_CONVERSION in a fresh process (the path is chosen once per process): the results
// against the per-value conversion, the floating-point conditions against the per-value loop's, with
// the default control register and with flush-to-zero, denormals-are-zero and each rounding mode.

#include <zir/core/math/HalfOperations.h>

#include "math/HalfBatchTestSupport.h"
#include "support/BitCasts.h"

#include "support/Environment.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cfenv>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

using HalfBatchTest::hex;
using ZIR::half;
using ZIRTest::floatBits;
using ZIRTest::floatFromBits;

namespace {

#ifdef ZIR_TEST_SANITIZED
const std::uint64_t kStride = 251; // a sample under sanitizers and valgrind
#else
const std::uint64_t kStride = 1;
#endif
const std::uint64_t kChunk = std::uint64_t(1) << 16; // a worker's buffers stay in its cache

// The control state of chunk c: the default one, or one of the hostile ones in turn.
const HalfBatchTest::ControlState* chunkState(std::uint64_t c, bool hostile) {
    return hostile ? &HalfBatchTest::kHostileStates[c % HalfBatchTest::kHostileStateCount] : nullptr;
}

// A worker's buffers, reused from chunk to chunk.
struct ChunkBuffers {
    std::vector<float> in;
    std::vector<half> want;
    std::vector<half> out;
};

// In a chunk whose every float overflows (65520 <= |x| < infinity), or lies below 2^-25 in magnitude,
// the per-value result is the same for each: the signed infinity, or +0 (HalfExhaustiveTest checks
// it pattern by pattern). Converting each per value again would spend most of the sweep in the
// multiplications that raise the overflow condition, so there every 61st float is converted per
// value, which must give that result, and the result stands for the others.
bool uniformChunk(std::uint64_t c) {
    const std::uint64_t first = (c * kChunk) & 0x7fffffffu, last = first + kChunk - 1;
    return last < 0x33000000u || (first >= 0x477ff000u && last < 0x7f800000u);
}

// One chunk of float patterns: converted per value, then in two batch calls of uneven lengths (so
// that tails and unaligned starts occur) into an output at an offset, under the default control
// register and under a hostile one; results and raised conditions must agree.
void checkFloatChunk(std::uint64_t c, ChunkBuffers& b, HalfBatchTest::Mismatches& bad) {
    const std::uint64_t first = c * kChunk + c % kStride;
    const std::size_t n = static_cast<std::size_t>(((c + 1) * kChunk - first + kStride - 1) / kStride);
    b.in.resize(n);
    b.want.resize(n);
    for (std::size_t i = 0; i < n; ++i)
        b.in[i] = floatFromBits(static_cast<std::uint32_t>(first + i * kStride));
    std::feclearexcept(FE_ALL_EXCEPT);
    if (uniformChunk(c)) {
        const std::uint32_t x = floatBits(b.in[0]);
        const half closed = half::fromBits(static_cast<std::uint16_t>(
            (x & 0x7fffffffu) >= 0x477ff000u ? ((x >> 16) & 0x8000u) | 0x7c00u : 0u));
        std::fill(b.want.begin(), b.want.end(), closed);
        for (std::size_t i = 0; i < n; i += 61) {
            if (half(b.in[i]).bits() != closed.bits())
                bad.add(hex(floatBits(b.in[i])) + " per value " + hex(half(b.in[i]).bits()) + ", expected " +
                        hex(closed.bits()));
        }
    } else {
        for (std::size_t i = 0; i < n; ++i)
            b.want[i] = half(b.in[i]);
    }
    const int wantConditions = std::fetestexcept(FE_ALL_EXCEPT);

    const std::size_t split = std::min<std::size_t>(n, 1 + c % 61);
    const std::size_t offset = c % 16;
    b.out.resize(n + offset);
    for (bool hostile : {false, true}) {
        int conditions = 0;
        {
            const HalfBatchTest::ScopedControl control(chunkState(c, hostile));
            std::feclearexcept(FE_ALL_EXCEPT);
            ZIR::ConvertToHalf(b.in.data(), b.in.data() + split, b.out.data() + offset);
            ZIR::ConvertToHalf(b.in.data() + split, b.in.data() + n, b.out.data() + offset + split);
            conditions = std::fetestexcept(FE_ALL_EXCEPT);
        }
        const bool same = std::memcmp(b.out.data() + offset, b.want.data(), n * sizeof(half)) == 0;
        for (std::size_t i = 0; !same && i < n; ++i) {
            if (b.out[offset + i].bits() != b.want[i].bits())
                bad.add(std::string(hostile ? "(hostile control) " : "") + hex(floatBits(b.in[i])) + " -> " +
                        hex(b.out[offset + i].bits()) + ", per value " + hex(b.want[i].bits()));
        }
        if (conditions != wantConditions)
            bad.add("chunk " + hex(c) + (hostile ? " (hostile control)" : "") + ": conditions " +
                    hex(conditions) + ", per value " + hex(wantConditions));
    }
    std::feclearexcept(FE_ALL_EXCEPT);
}

void checkEveryFloat(HalfBatchTest::Mismatches& bad) {
    const std::uint64_t chunks = (std::uint64_t(1) << 32) / kChunk;
    std::atomic<std::uint64_t> next(0);
    auto worker = [&] {
        ChunkBuffers buffers;
        for (std::uint64_t c = next++; c < chunks; c = next++)
            checkFloatChunk(c, buffers, bad);
    };
    std::vector<std::thread> threads;
    const unsigned int n = std::max(1u, std::thread::hardware_concurrency());
    for (unsigned int t = 0; t < n; ++t)
        threads.emplace_back(worker);
    for (std::thread& t : threads)
        t.join();
}

// All 65,536 halves from every start within 16 values, under every control state; nothing raised.
void checkEveryHalf(HalfBatchTest::Mismatches& bad) {
    std::vector<half> in(0x10000 + 16);
    for (std::size_t i = 0; i < in.size(); ++i)
        in[i] = half::fromBits(static_cast<std::uint16_t>(i));
    for (std::size_t state = 0; state <= HalfBatchTest::kHostileStateCount; ++state) {
        for (std::size_t start = 0; start < 16; ++start) {
            std::vector<float> out(0x10000 + 1);
            int conditions = 0;
            {
                const HalfBatchTest::ScopedControl control(
                    chunkState(state, state != HalfBatchTest::kHostileStateCount));
                std::feclearexcept(FE_ALL_EXCEPT);
                ZIR::ConvertToFloat(in.data() + start, in.data() + start + 0x10000, out.data() + 1);
                conditions = std::fetestexcept(FE_ALL_EXCEPT);
            }
            for (std::size_t i = 0; i < 0x10000; ++i) {
                const half h = in[start + i];
                if (floatBits(out[1 + i]) != floatBits(float(h)))
                    bad.add("control state " + std::to_string(state) + ": " + hex(h.bits()) + " -> " +
                            hex(floatBits(out[1 + i])) + ", per value " + hex(floatBits(float(h))));
            }
            if (conditions != 0)
                bad.add("half -> float raised " + hex(conditions));
        }
    }
}

// In the child process: force the path, check it took, run both sweeps, exit 0 when all agree.
[[noreturn]] void sweepForcedPath(const char* path) {
    setenv("ZIR_HALF_CONVERSION", path, 1);
    if (std::strcmp(ZIR::HalfConversionPath(), path) != 0) {
        std::fprintf(stderr, "asked for %s, converting with %s\n", path, ZIR::HalfConversionPath());
        std::exit(2);
    }
    HalfBatchTest::Mismatches bad;
    checkEveryHalf(bad);
    checkEveryFloat(bad);
    if (bad.count() != 0) {
        std::fprintf(stderr, "%s: %llu mismatches\n%s", path, static_cast<unsigned long long>(bad.count()),
                     bad.first().c_str());
        std::exit(1);
    }
    std::exit(0);
}

// The death tests below need a child that has chosen no path yet. Natively the test program is
// started afresh ("threadsafe"). Inside an emulator it cannot be executed directly, so the child is
// forked ("fast"): it has chosen no path either, since CTest runs each test in a process of its own
// and nothing before the death test asks for the path (a child that finds one chosen says so and
// fails).
void useFreshChildren() {
#ifdef ZIR_TEST_EMULATED
    GTEST_FLAG_SET(death_test_style, "fast");
#else
    GTEST_FLAG_SET(death_test_style, "threadsafe");
#endif
}

void runForcedPath(const char* path) {
    if (!HalfBatchTest::processorOffers(path))
        GTEST_SKIP() << "the processor does not offer " << path;
    useFreshChildren();
    EXPECT_EXIT(sweepForcedPath(path), ::testing::ExitedWithCode(0), "");
}

TEST(HalfOperationsExhaustiveTest, Avx512Path) {
    runForcedPath("avx512");
}

TEST(HalfOperationsExhaustiveTest, Avx2Path) {
    runForcedPath("avx2");
}

TEST(HalfOperationsExhaustiveTest, Sse2Path) {
    runForcedPath("sse2");
}

TEST(HalfOperationsExhaustiveTest, PortablePath) {
    runForcedPath("portable");
}

// A name the library does not know allows every path; naming a path caps the choice.
[[noreturn]] void exitWithChoice(const char* setting, const char* expected) {
    setenv("ZIR_HALF_CONVERSION", setting, 1);
    std::exit(std::strcmp(ZIR::HalfConversionPath(), expected) == 0 ? 0 : 1);
}

TEST(HalfOperationsExhaustiveTest, TheVariableCapsThePath) {
    useFreshChildren();
    EXPECT_EXIT(exitWithChoice("no such path", HalfBatchTest::widestOffered()), ::testing::ExitedWithCode(0),
                "");
    EXPECT_EXIT(exitWithChoice("", HalfBatchTest::widestOffered()), ::testing::ExitedWithCode(0), "");
    EXPECT_EXIT(exitWithChoice("AVX2", HalfBatchTest::widestOffered()), ::testing::ExitedWithCode(0), "");
    if (!HalfBatchTest::processorOffers("avx512")) { // asking for more than there is gives what there is
        EXPECT_EXIT(exitWithChoice("avx512", HalfBatchTest::widestOffered()), ::testing::ExitedWithCode(0),
                    "");
    }
}

} // namespace
