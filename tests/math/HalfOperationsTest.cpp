// ConvertToHalf and ConvertToFloat on the path this process chooses: lengths, alignments, bounds,
// the preconditions, the overflow condition, the control register and the choice of path.
// HalfOperationsExhaustiveTest.cpp runs every pattern through every path.

#include <zir/core/exceptions/InternalException.h>
#include <zir/core/math/HalfOperations.h>

#include "math/HalfBatchTestSupport.h"
#include "support/BitCasts.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cfenv>
#include <cfloat>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>
#include <thread>
#include <vector>

using HalfBatchTest::hex;
using ZIR::half;
using ZIRTest::floatBits;
using ZIRTest::floatFromBits;

namespace {

// Guard values that fill the output buffers before a call, so that an element still holding one
// counts as not written. The float guard must not be a NaN, since EmptyRunsTouchNothing compares
// it by value.
const std::uint16_t kUntouched = 0xdead;
const float kUntouchedFloat = -1234.5f;

// Floats of every kind: the edges, then patterns spread over the whole 32-bit range.
std::vector<float> sampleFloats() {
    std::vector<float> v = HalfBatchTest::edgeFloats();
    // The step adds 97 to both the upper and the lower 16 bits, so both vary from sample to
    // sample, giving 676 samples in all. The counter needs 64 bits: a 32-bit one would wrap before
    // reaching 2^32 and the loop would not end.
    for (std::uint64_t p = 0; p < (std::uint64_t(1) << 32); p += 0x10001u * 97u)
        v.push_back(floatFromBits(static_cast<std::uint32_t>(p)));
    return v;
}

// The index of each element is its own bit pattern, NaNs and infinities included.
std::vector<half> everyHalf() {
    std::vector<half> v(0x10000);
    for (std::uint32_t b = 0; b < 0x10000u; ++b)
        v[b] = half::fromBits(static_cast<std::uint16_t>(b));
    return v;
}

// Converts in[0, n) into a buffer at out offset outOffset, with guards all round, and checks the
// results against the per-value conversion and the guards against writes.
void checkToHalf(const float* in, std::size_t n, std::size_t outOffset, HalfBatchTest::Mismatches& bad) {
    // At least 16 guards follow the results and outOffset guards precede them, so offset 0 has
    // none in front. With n = 3 and outOffset = 5 the buffer has 24 elements: 5 to 7 take results,
    // and 0 to 4 and 8 to 23 must stay untouched.
    std::vector<half> buffer(n + outOffset + 16, half::fromBits(kUntouched));
    ZIR::ConvertToHalf(in, in + n, buffer.data() + outOffset);
    for (std::size_t i = 0; i < buffer.size(); ++i) {
        const bool inside = i >= outOffset && i < outOffset + n;
        // The input is read only for elements inside the run, so i - outOffset never wraps below
        // zero.
        const std::uint16_t want = inside ? half(in[i - outOffset]).bits() : kUntouched;
        if (buffer[i].bits() != want)
            bad.add("n " + std::to_string(n) + ", out offset " + std::to_string(outOffset) + ": element " +
                    std::to_string(i) + " " + hex(buffer[i].bits()) + ", expected " + hex(want));
    }
}

// The counterpart of checkToHalf, with the same layout of guards. Results are compared as bits,
// because a NaN is unequal to itself and -0 equals +0 when compared as floats.
void checkToFloat(const half* in, std::size_t n, std::size_t outOffset, HalfBatchTest::Mismatches& bad) {
    std::vector<float> buffer(n + outOffset + 16, kUntouchedFloat);
    ZIR::ConvertToFloat(in, in + n, buffer.data() + outOffset);
    for (std::size_t i = 0; i < buffer.size(); ++i) {
        const bool inside = i >= outOffset && i < outOffset + n;
        const std::uint32_t want = floatBits(inside ? float(in[i - outOffset]) : kUntouchedFloat);
        if (floatBits(buffer[i]) != want)
            bad.add("n " + std::to_string(n) + ", out offset " + std::to_string(outOffset) + ": element " +
                    std::to_string(i) + " " + hex(floatBits(buffer[i])) + ", expected " + hex(want));
    }
}

TEST(HalfOperationsTest, EmptyRunsTouchNothing) {
    float in[2] = {1.0f, 2.0f};
    half out[2] = {half::fromBits(kUntouched), half::fromBits(kUntouched)};
    ZIR::ConvertToHalf(in, in, out);
    // A reversed range must count as empty. Its pointer difference is -1, which would become a
    // huge count if it were taken as unsigned.
    ZIR::ConvertToHalf(in + 1, in, out); // first past last
    // A null output is accepted when there is nothing to write; with elements to convert it must
    // throw, as the test of overlapping runs checks.
    ZIR::ConvertToHalf(in, in, nullptr);
    EXPECT_EQ(out[0].bits(), kUntouched);
    EXPECT_EQ(out[1].bits(), kUntouched);
    float back[2] = {kUntouchedFloat, kUntouchedFloat};
    ZIR::ConvertToFloat(out, out, back);
    ZIR::ConvertToFloat(out + 1, out, back);
    ZIR::ConvertToFloat(out, out, nullptr);
    EXPECT_EQ(back[0], kUntouchedFloat);
    EXPECT_EQ(back[1], kUntouchedFloat);
}

// Every length up to a few blocks of the widest path, from every start and into every output
// alignment within 64 bytes: the heads, bodies and tails of the loops.
TEST(HalfOperationsTest, EveryLengthAndAlignmentGivesThePerValueResults) {
    const std::vector<float> floats = sampleFloats();
    const std::vector<half> halves = everyHalf();
    HalfBatchTest::Mismatches bad;
    for (std::size_t n = 0; n <= 70; ++n) {
        for (std::size_t offset = 0; offset < 32; ++offset) {
            // The multipliers give each length and offset a different stretch of the samples. The
            // largest start is 70 * 131 + 31 * 977 = 39457, far below the number of floats, which
            // leaves room for the extra offset % 16 added below. Raising the multipliers or the
            // loop bounds must keep that room.
            const std::size_t start = (n * 131 + offset * 977) % (floats.size() - n);
            // An output offset of 0 to 31 halves spans 64 bytes, as 0 to 15 floats do in the other
            // direction. The input start shifts as well, so input and output alignments vary
            // together.
            checkToHalf(floats.data() + start + offset % 16, n, offset, bad);
            checkToFloat(halves.data() + (start + offset) % (halves.size() - n), n, offset % 16, bad);
        }
    }
    EXPECT_EQ(bad.count(), 0u) << bad.first();
}

// Single calls over the complete lists, where zeros, denormals, overflowing values and NaNs share
// one run. Output offsets of 3 halves (6 bytes) and 1 float (4 bytes) keep the results off the
// start of the buffer.
TEST(HalfOperationsTest, WholeRunsOfEveryKind) {
    const std::vector<float> floats = sampleFloats();
    const std::vector<half> halves = everyHalf();
    HalfBatchTest::Mismatches bad;
    checkToHalf(floats.data(), floats.size(), 3, bad);
    checkToFloat(halves.data(), halves.size(), 1, bad);
    EXPECT_EQ(bad.count(), 0u) << bad.first();
}

// A run long enough to be written around the caches, from misaligned input and output.
TEST(HalfOperationsTest, StreamedRunsGiveThePerValueResults) {
    // The 37 extra elements leave a tail after the last full block. The floats take about 32 MiB
    // and the halves about 16 MiB.
    const std::size_t n = (std::size_t(1) << 23) + 37;
    std::vector<float> floats(n + 1);
    // The multiplier is odd, so modulo 2^32 the patterns are all distinct, and neighbours differ
    // widely.
    for (std::size_t i = 0; i < floats.size(); ++i)
        floats[i] = floatFromBits(static_cast<std::uint32_t>(i * 0x9e3779b1u));
    std::vector<half> halves(n + 1);
    // Here too the multiplier is odd, so each stretch of 65,536 elements holds every half pattern
    // once.
    for (std::size_t i = 0; i < halves.size(); ++i)
        halves[i] = half::fromBits(static_cast<std::uint16_t>(i * 0x9e37u));
    HalfBatchTest::Mismatches bad;
    // The extra element allocated above makes room for starting one past the front, which shifts
    // the input by 4 bytes here and by 2 in the next call.
    checkToHalf(floats.data() + 1, n, 5, bad);
    checkToFloat(halves.data() + 1, n, 3, bad);
    EXPECT_EQ(bad.count(), 0u) << bad.first();
}

// Each case converts four elements, that is 16 bytes of floats and 8 bytes of halves, inside one
// shared array. A broken precondition must throw while every byte still has its old value.
TEST(HalfOperationsTest, OverlappingRunsAndAMissingOutputThrowBeforeWriting) {
    alignas(16) unsigned char bytes[64] = {};
    float* floats = reinterpret_cast<float*>(bytes);
    half* halves = reinterpret_cast<half*>(bytes);
    // The byte positions are divided by the element size at the call. For "halves ending inside
    // the floats" the input covers bytes 16 to 31 and the output 10 to 17, sharing two bytes; for
    // "halves starting inside the floats" they are 0 to 15 and 14 to 21, again sharing two.
    struct Case {
        const char* what;
        bool toHalf;
        std::size_t inByte;
        std::size_t outByte;
        bool nullOut;
        const char* condition;
    } const cases[] = {
        {"halves written over the floats", true, 0, 0, false, "!overlap("},
        {"halves ending inside the floats", true, 16, 10, false, "!overlap("},
        {"halves starting inside the floats", true, 0, 14, false, "!overlap("},
        {"floats written over the halves", false, 0, 0, false, "!overlap("},
        {"floats starting inside the halves", false, 16, 22, false, "!overlap("},
        {"no output", true, 0, 0, true, "out != nullptr"},
        {"no float output", false, 0, 0, true, "out != nullptr"},
    };
    for (const Case& c : cases) {
        // Refilled for each case, so that a stray write in one cannot affect the next. A
        // conversion would show: the float 0x5a5a5a5a overflows to the half 0x7c00, and the half
        // 0x5a5a becomes the float 0x434b4000.
        std::memset(bytes, 0x5a, sizeof bytes);
        try {
            if (c.toHalf)
                ZIR::ConvertToHalf(floats + c.inByte / 4, floats + c.inByte / 4 + 4,
                                   c.nullOut ? nullptr : halves + c.outByte / 2);
            else
                ZIR::ConvertToFloat(halves + c.inByte / 2, halves + c.inByte / 2 + 4,
                                    c.nullOut ? nullptr : floats + c.outByte / 4);
            ADD_FAILURE() << c.what << ": no exception";
        } catch (const ZIR::InternalException& e) {
            // File and condition text together show which precondition threw, so an exception from
            // elsewhere does not pass. Moving the check or rewording its condition in the library
            // means changing the expectations here.
            EXPECT_STREQ(e.file(), "src/core/math/HalfOperations.cpp") << c.what;
            EXPECT_NE(std::string(e.message()).find(c.condition), std::string::npos)
                << c.what << ": " << e.message();
        }
        for (unsigned char b : bytes)
            ASSERT_EQ(b, 0x5a) << c.what << ": written before the check";
    }
}

// Runs are half-open, so touching ends are allowed. The floats take bytes 0 to 15, the halves 16
// to 23 and the floats converted back 24 to 39.
TEST(HalfOperationsTest, AdjacentRunsAreNotOverlapping) {
    alignas(16) unsigned char bytes[48] = {};
    float* floats = reinterpret_cast<float*>(bytes);
    half* halvesAfter = reinterpret_cast<half*>(bytes + 16);
    const float values[4] = {1.0f, -2.0f, 0.1f, 65520.0f};
    std::memcpy(floats, values, sizeof values);
    ZIR::ConvertToHalf(floats, floats + 4, halvesAfter); // ends where the halves begin
    EXPECT_EQ(halvesAfter[0].bits(), 0x3c00);
    // 0.1f is about 1.6 * 2^-4: the exponent field is 11 and the fraction 0.6 * 1024 = 614.4
    // rounds to 614 (0x266), giving 0x2c00 + 0x266.
    EXPECT_EQ(halvesAfter[2].bits(), 0x2e66);
    EXPECT_EQ(halvesAfter[3].bits(), 0x7c00);
    float* floatsAfter = reinterpret_cast<float*>(bytes + 24);
    ZIR::ConvertToFloat(halvesAfter, halvesAfter + 4, floatsAfter);
    EXPECT_EQ(floatsAfter[1], -2.0f);
}

// The set of conditions raised by converting in[0, n), batch and per value.
int conditionsOfBatch(const std::vector<float>& in) {
    // Allocated before the flags are cleared, so that only the conversion lies between clearing
    // and reading them.
    std::vector<half> out(in.size());
    std::feclearexcept(FE_ALL_EXCEPT);
    ZIR::ConvertToHalf(in.data(), in.data() + in.size(), out.data());
    const int raised = std::fetestexcept(FE_ALL_EXCEPT);
    std::feclearexcept(FE_ALL_EXCEPT);
    return raised;
}

int conditionsOfPerValue(const std::vector<float>& in) {
    std::feclearexcept(FE_ALL_EXCEPT);
    for (float f : in) {
        // Volatile keeps the compiler from dropping a conversion whose result is unused, and the
        // conditions it raises with it.
        volatile half h(f);
        (void)h;
    }
    const int raised = std::fetestexcept(FE_ALL_EXCEPT);
    std::feclearexcept(FE_ALL_EXCEPT);
    return raised;
}

TEST(HalfOperationsTest, OverflowIsRaisedExactlyWhenAnElementOverflows) {
    if (!HalfBatchTest::conditionsObservable())
        GTEST_SKIP() << "floating-point conditions are not observable here";
    const float kInf = std::numeric_limits<float>::infinity();
    const float overflowing[] = {65520.0f, -65520.0f, 1e10f, FLT_MAX, -FLT_MAX};
    // Values that must raise nothing, although several are close to doing so: 65519 rounds down to
    // 65504 without reporting inexact, infinities are not overflows, a signalling NaN must not
    // raise invalid, and the tiny values become zero without underflow.
    const float quiet[] = {65519.0f,
                           65504.0f,
                           kInf,
                           -kInf,
                           floatFromBits(0x7f800001u),
                           floatFromBits(0xffc00000u),
                           0x1p-26f,
                           -0x1p-25f,
                           0.0f,
                           -0.0f,
                           0x1p-140f};
    for (std::size_t n = 1; n <= 40; ++n) {
        // Puts one overflowing element at each position of each length, so that it falls in vector
        // bodies and in tails alike: 820 runs in all.
        for (std::size_t at = 0; at < n; ++at) {
            std::vector<float> run(n);
            for (std::size_t i = 0; i < n; ++i)
                run[i] = quiet[(i + n) % (sizeof quiet / sizeof quiet[0])];
            // The same run must be quiet first; otherwise the conditions seen below could not be
            // put down to the one element replaced.
            EXPECT_EQ(conditionsOfBatch(run), 0) << "n " << n;
            // Both lists rotate with the indices. For n = 3 and at = 1 the run is -infinity and
            // two NaNs, and the middle one is replaced by overflowing[4], -FLT_MAX.
            run[at] = overflowing[(at + n) % (sizeof overflowing / sizeof overflowing[0])];
            const int raised = conditionsOfBatch(run);
            EXPECT_EQ(raised, FE_OVERFLOW | FE_INEXACT) << "n " << n << ", overflow at " << at;
            EXPECT_EQ(raised, conditionsOfPerValue(run)) << "n " << n << ", overflow at " << at;
        }
    }
}

TEST(HalfOperationsTest, ConvertToFloatRaisesNothing) {
    if (!HalfBatchTest::conditionsObservable())
        GTEST_SKIP() << "floating-point conditions are not observable here";
    const std::vector<half> halves = everyHalf(); // signalling NaNs among them
    std::vector<float> out(halves.size());
    std::feclearexcept(FE_ALL_EXCEPT);
    ZIR::ConvertToFloat(halves.data(), halves.data() + halves.size(), out.data());
    // Converting a signalling NaN normally raises invalid under IEEE 754, so a zero here means
    // that the batch form keeps even that from the caller.
    EXPECT_EQ(std::fetestexcept(FE_ALL_EXCEPT), 0);
}

#if defined(__x86_64__) || defined(__aarch64__)
// Flush-to-zero, denormals-are-zero and the rounding mode change neither the batch results nor the
// per-value ones, and the batch forms leave the control register as they found it.
TEST(HalfOperationsTest, TheControlRegisterChangesNoResult) {
    const std::vector<float> floats = sampleFloats();
    const std::vector<half> halves = everyHalf();
    // The expected results are computed before any hostile state is set, under the control
    // register the test started with.
    std::vector<half> wantHalves(floats.size());
    std::vector<float> wantFloats(halves.size());
    for (std::size_t i = 0; i < floats.size(); ++i)
        wantHalves[i] = half(floats[i]);
    for (std::size_t i = 0; i < halves.size(); ++i)
        wantFloats[i] = halves[i];
    for (const HalfBatchTest::ControlState& state : HalfBatchTest::kHostileStates) {
        std::vector<half> gotHalves(floats.size());
        std::vector<float> gotFloats(halves.size());
        std::vector<half> perValue(floats.size());
        std::uint64_t before = 0, after = 0;
        {
            // The inner scope ends before the checks, so the comparisons and the test framework
            // run with the original control register restored.
            const HalfBatchTest::ScopedControl control(&state);
            // Read back after the state is set, so the comparison is with what is really in force.
            // Status flags are left out, as the conversions may raise overflow.
            before = HalfBatchTest::controlBits();
            ZIR::ConvertToHalf(floats.data(), floats.data() + floats.size(), gotHalves.data());
            ZIR::ConvertToFloat(halves.data(), halves.data() + halves.size(), gotFloats.data());
            for (std::size_t i = 0; i < floats.size(); ++i)
                perValue[i] = half(floats[i]);
            after = HalfBatchTest::controlBits();
        }
        EXPECT_EQ(after, before) << state.name << ": control bits changed";
        // Differences are only counted, and batch and per-value ones apart, so a failure tells
        // which form depends on the control register.
        std::size_t bad = 0, badPerValue = 0;
        for (std::size_t i = 0; i < floats.size(); ++i) {
            bad += gotHalves[i].bits() != wantHalves[i].bits();
            badPerValue += perValue[i].bits() != wantHalves[i].bits();
        }
        for (std::size_t i = 0; i < halves.size(); ++i)
            bad += floatBits(gotFloats[i]) != floatBits(wantFloats[i]);
        EXPECT_EQ(bad, 0u) << state.name;
        EXPECT_EQ(badPerValue, 0u) << state.name << " (per value)";
    }
}
#endif

TEST(HalfOperationsTest, TheWidestPathTheProcessorOffersIsChosen) {
    // Skipped even when the variable is set to an empty string, since a setting may cap the choice
    // of path.
    if (std::getenv("ZIR_HALF_CONVERSION") != nullptr)
        GTEST_SKIP() << "ZIR_HALF_CONVERSION is set";
    EXPECT_STREQ(ZIR::HalfConversionPath(), HalfBatchTest::widestOffered());
}

// The first calls may come from several threads at once: each gets the per-value results.
TEST(HalfOperationsTest, FirstCallsFromSeveralThreads) {
    const std::vector<float> floats = sampleFloats();
    std::vector<half> want(floats.size());
    for (std::size_t i = 0; i < floats.size(); ++i)
        want[i] = half(floats[i]);
    std::atomic<int> bad(0);
    std::atomic<bool> go(false);
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t) {
        threads.emplace_back([&] {
            std::vector<half> out(floats.size());
            // Each thread allocates its output first and then waits here, so that the conversions
            // start as close together as possible.
            while (!go)
                std::this_thread::yield();
            ZIR::ConvertToHalf(floats.data(), floats.data() + floats.size(), out.data());
            // The threads only read the shared floats and want; each writes to its own output, and
            // the mismatch count is atomic.
            for (std::size_t i = 0; i < out.size(); ++i)
                bad += out[i].bits() != want[i].bits();
        });
    }
    go = true;
    // The threads hold references to this function's locals, so all must finish before the count
    // is read and the locals go away.
    for (std::thread& t : threads)
        t.join();
    EXPECT_EQ(bad.load(), 0);
}

} // namespace
