/*
 * Checks the library's half conversions and rounding against the slower code in HalfReference,
 * pattern by pattern instead of on chosen values. Both directions compare raw bits, so a wrong NaN
 * payload or a lost sign of zero counts as a mismatch. The float sweep cuts the 32-bit range into
 * chunks that worker threads claim from an atomic counter, and it also checks the floating-point
 * conditions raised over each chunk. Failures collect in a Mismatches object, which each test
 * examines once at its end. Sanitized builds sample the floats at a stride, and a further test
 * then covers the rounding boundaries.
 */
#include <zir/core/math/Half.h>

#include "math/HalfReference.h"
#include "support/BitCasts.h"
#include "support/SweepReport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cfenv>
#include <cmath>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

using ZIR::half;
using ZIRTest::floatBits;
using ZIRTest::floatFromBits;
using ZIRTest::halfFromBits;
using ZIRTest::hex;
using ZIRTest::Mismatches;

namespace {

TEST(HalfExhaustiveTest, EveryHalfPatternToFloat) {
    Mismatches bad;
    for (std::uint32_t h = 0; h < 0x10000u; ++h) {
        const std::uint32_t got = floatBits(float(halfFromBits(static_cast<std::uint16_t>(h))));
        const std::uint32_t want = HalfReference::halfToFloatBits(static_cast<std::uint16_t>(h));
        if (got != want) {
            bad.add(hex(h) + " -> " + hex(got) + ", expected " + hex(want));
        }
    }
    EXPECT_EQ(bad.count(), 0u) << bad.first();
}

TEST(HalfExhaustiveTest, RoundEveryPatternAndPrecision) {
    Mismatches bad;
    for (std::uint32_t h = 0; h < 0x10000u; ++h) {
        // A half stores 10 significand bits, so n runs from keeping none of them to keeping all:
        // 65,536 * 11 = 720,896 comparisons.
        for (unsigned int n = 0; n <= 10; ++n) {
            const std::uint16_t got = halfFromBits(static_cast<std::uint16_t>(h)).round(n).bits();
            const std::uint16_t want = HalfReference::round(static_cast<std::uint16_t>(h), n);
            if (got != want) {
                bad.add(hex(h) + ".round(" + std::to_string(n) + ") -> " + hex(got) + ", expected " +
                        hex(want));
            }
        }
    }
    EXPECT_EQ(bad.count(), 0u) << bad.first();
}

// Converts every float pattern of [first, last) taken at the given stride and compares it with the
// references (the midpoint walk for numbers, floatToHalf for NaNs). The conversions run first, on
// their own, so that the conditions they raise over the range are checked exactly: overflow and
// inexact when the range holds a float that overflows, nothing otherwise.
void checkFloatRange(std::uint64_t first, std::uint64_t last, std::uint64_t stride, Mismatches& bad) {
    // The division rounds up, so a last partial stride still gets its element. For chunk 1 at
    // stride 251, first is 1048577 and last 2097152: 1048575 / 251 gives 4178 elements, the last
    // at 2097004.
    std::vector<std::uint16_t> got(static_cast<std::size_t>((last - first + stride - 1) / stride));
    std::feclearexcept(FE_ALL_EXCEPT);
    for (std::size_t k = 0; k < got.size(); ++k) {
        got[k] = half(floatFromBits(static_cast<std::uint32_t>(first + k * stride))).bits();
    }
    // Read before the reference code runs, since its own arithmetic could raise conditions too.
    // The flags belong to the thread, so workers do not disturb each other.
    const int raised = std::fetestexcept(FE_ALL_EXCEPT);

    bool overflowExpected = false;
    // Made anew for each range. Within a range the patterns rise and the sign stays the same, as
    // 0x80000000 is a multiple of the chunk size, so the cursor sees magnitudes that only grow.
    HalfReference::MidpointCursor nearest;
    for (std::size_t k = 0; k < got.size(); ++k) {
        const std::uint64_t u = first + k * stride;
        const float f = floatFromBits(static_cast<std::uint32_t>(u));
        const std::uint16_t want = std::isnan(f) ? HalfReference::floatToHalf(f) : nearest(f);
        if (got[k] != want) {
            bad.add(hex(u) + " -> " + hex(got[k]) + ", expected " + hex(want));
        }
        overflowExpected = overflowExpected || HalfReference::floatToHalfOverflows(f);
    }
    // The match must be exact: inexact without overflow, or invalid from a signalling NaN, fails
    // as well. At stride 1 the chunk from 0x47700000 holds 65520 (0x477ff000) and expects both
    // conditions; the one from 0x7f800000 holds only infinity and NaNs and expects none.
    const int expected = overflowExpected ? (FE_OVERFLOW | FE_INEXACT) : 0;
    if (raised != expected) {
        bad.add("patterns " + hex(first) + " to " + hex(last) + ": conditions " +
                hex(static_cast<std::uint64_t>(raised)) + ", expected " +
                hex(static_cast<std::uint64_t>(expected)));
    }
}

TEST(HalfExhaustiveTest, FloatPatternsToHalf) {
#ifdef ZIR_TEST_SANITIZED
    const std::uint64_t stride = 251;
#else
    const std::uint64_t stride = 1;
#endif
    const std::uint64_t chunk = std::uint64_t(1) << 20;
    const std::uint64_t chunks = (std::uint64_t(1) << 32) / chunk;
    std::atomic<std::uint64_t> next(0);
    Mismatches bad;
    auto worker = [&] {
        // Each increment hands one chunk index to one worker, which stops at the first index past
        // the end. All workers report into the same bad, so its add must allow concurrent calls.
        for (std::uint64_t c = next++; c < chunks; c = next++) {
            // the stride's phase moves from chunk to chunk so a sample covers every low-bit pattern
            checkFloatRange(c * chunk + c % stride, (c + 1) * chunk, stride, bad);
        }
    };
    std::vector<std::thread> threads;
    // hardware_concurrency() may return 0 when the count is unknown; one worker must still run, or
    // the sweep would pass without checking anything.
    const unsigned int n = std::max(1u, std::thread::hardware_concurrency());
    for (unsigned int t = 0; t < n; ++t) {
        threads.emplace_back(worker);
    }
    for (std::thread& t : threads) {
        t.join();
    }
    EXPECT_EQ(bad.count(), 0u) << bad.first();
}

#ifdef ZIR_TEST_SANITIZED
// The sampled sweep misses most ties: check the floats around every midpoint between adjacent
// halves, the overflow threshold and the zero, infinity and NaN boundaries.
TEST(HalfExhaustiveTest, FloatPatternsAroundEveryRoundingBoundary) {
    Mismatches bad;
    std::vector<std::uint32_t> patterns = {0x00000000u, 0x00000001u, 0x007fffffu, 0x00800000u, 0x7f7fffffu,
                                           0x7f800000u, 0x7f800001u, 0x7fbfffffu, 0x7fc00000u, 0x7fffffffu};
    // 65520 lies halfway between 65504, the largest finite half, and 65536; from here up, finite
    // floats become infinity.
    const std::uint32_t overflowThreshold = floatBits(65520.0f);
    for (std::uint32_t d = overflowThreshold - 2; d <= overflowThreshold + 2; ++d) {
        patterns.push_back(d);
    }
    // Stops at the pair 0x7bfe and 0x7bff, because 0x7c00 is infinity and has no midpoint with its
    // neighbour. The threshold above covers that gap.
    for (std::uint32_t h = 0; h < 0x7bffu; ++h) {
        // For h = 0 the midpoint is 2^-25 (0x33000000), the smallest, so m - 2 cannot wrap. For h
        // = 0x3c00 it is 1 + 2^-11 (0x3f801000).
        const double mid = (HalfReference::halfValue(static_cast<std::uint16_t>(h)) +
                            HalfReference::halfValue(static_cast<std::uint16_t>(h + 1))) /
                           2;
        const std::uint32_t m = floatBits(static_cast<float>(mid)); // exact: 12 significant bits
        for (std::uint32_t d = m - 2; d <= m + 2; ++d) {
            patterns.push_back(d);
        }
    }
    for (std::uint32_t p : patterns) {
        for (std::uint32_t sign : {0u, 0x80000000u}) {
            const float f = floatFromBits(p | sign);
            const std::uint16_t got = half(f).bits();
            const std::uint16_t want = HalfReference::floatToHalf(f);
            if (got != want) {
                bad.add(hex(p | sign) + " -> " + hex(got) + ", expected " + hex(want));
            }
        }
    }
    EXPECT_EQ(bad.count(), 0u) << bad.first();
}
#endif

} // namespace
