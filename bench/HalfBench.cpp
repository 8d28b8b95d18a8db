// float -> half and half -> float over 1M values, ours against Imath's half: one value at a time, and
// whole runs through ConvertToHalf / ConvertToFloat against Imath's per-value loop (as built here and
// built with -mf16c in HalfF16cPeer.cpp) and, over 64 MiB, against memcpy.

#include "support/BenchRows.h"

#include <zir/core/math/Half.h>
#include <zir/core/math/HalfOperations.h>

#ifdef ZIR_BENCH_HAVE_IMATH
#include "HalfF16cPeer.h"
#include "HalfPlainLoops.h"

#include <Imath/half.h>
#endif

#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace {

using ZIRBench::Side;

// 1,048,576 values make 4 MiB of floats or 2 MiB of halves, the inputs that the batch rows call
// cache-resident.
constexpr std::size_t kCount = 1 << 20;
constexpr std::size_t kStreamed = std::size_t(1) << 24; // 64 MiB of floats, 32 MiB of halves

// Reading the pattern through memcpy keeps to the aliasing rules, which a pointer cast would
// break. The checks compare these patterns instead of floats, so that a NaN equals the same NaN
// and -0 differs from +0.
std::uint32_t bitsOf(float f) {
    std::uint32_t i;
    std::memcpy(&i, &f, sizeof i);
    return i;
}

float floatOf(std::uint32_t i) {
    float f;
    std::memcpy(&f, &i, sizeof f);
    return f;
}

// Floats whose half is normal: random sign and significand, the half exponent uniform over 1..30
// (every binade equally often), magnitudes capped below 65520 so nothing overflows.
std::vector<float> normalRangeFloats(std::size_t count = kCount) {
    ZIRBench::Random random(0x5eed0001);
    std::vector<float> v(count);
    for (float& f : v) {
        std::uint32_t bits;
        // Draws again when the magnitude reaches 65520, which would round to 65536, beyond the
        // largest half. With the sign masked off, the patterns of finite floats order as their
        // magnitudes do, so an integer compare is enough. Only draws in the top binade can be
        // rejected.
        do {
            const std::uint64_t r = random.next();
            // 113 is 127 - 15 + 1, the float exponent of 2^-14, where normal halves begin. A
            // remainder of 0 gives 113, and 29 gives 142, the binade from 32768 up.
            const std::uint32_t exponent =
                113 + static_cast<std::uint32_t>((r >> 32) % 30); // half exponent 1..30
            // The sign comes from bit 63 of the draw, and the 23 significand bits from its low
            // end, which the exponent does not use.
            bits = (static_cast<std::uint32_t>(r >> 63) << 31) | (exponent << 23) |
                   static_cast<std::uint32_t>(r & 0x7fffff);
        } while ((bits & 0x7fffffffu) >= bitsOf(65520.0f));
        f = floatOf(bits);
    }
    return v;
}

// Takes the top 16 bits of each draw as a pattern, so zeros, subnormals, infinities and NaNs can
// occur too. With uniform bits about one pattern in 32 has the exponent 31 of infinities and NaNs.
std::vector<std::uint16_t> randomHalves(std::size_t count = kCount) {
    ZIRBench::Random random(0x5eed0002);
    std::vector<std::uint16_t> v(count);
    for (std::uint16_t& h : v)
        h = static_cast<std::uint16_t>(random.next() >> 48);
    return v;
}

// Built on the first call and kept until the program ends. Each side of a row and each check that
// calls this therefore works on the same values, and the reference stays valid while benchmarks
// run.
const std::vector<float>& floatInput() {
    static const std::vector<float> v = normalRangeFloats();
    return v;
}

const std::vector<std::uint16_t>& halfInput() {
    static const std::vector<std::uint16_t> v = randomHalves();
    return v;
}

// Goes through fromBits because the integers are bit patterns, not numbers to round: 0x3c00 has to
// become the half 1.0, not 15360.
std::vector<ZIR::half> asHalves(const std::vector<std::uint16_t>& bits) {
    std::vector<ZIR::half> v(bits.size());
    for (std::size_t i = 0; i < bits.size(); ++i)
        v[i] = ZIR::half::fromBits(bits[i]);
    return v;
}

// The patterns of halfInput() again, in the type that the batch conversion takes, so that the
// batch and per-value sides of a row read the same data.
const std::vector<ZIR::half>& halfInputAsHalves() {
    static const std::vector<ZIR::half> v = asHalves(halfInput());
    return v;
}

// Writes the patterns as plain integers, which gives this loop the same signature as Imath's and
// lets the checks compare the two outputs directly. The caller provides room for n values.
void oursToHalf(const float* in, std::uint16_t* out, std::size_t n) {
    for (std::size_t i = 0; i < n; ++i)
        out[i] = ZIR::half(in[i]).bits();
}

void oursToFloat(const std::uint16_t* in, float* out, std::size_t n) {
    for (std::size_t i = 0; i < n; ++i) {
        ZIR::half h;
        h.setBits(in[i]);
        // The assignment converts the half to float; setBits above only loads the pattern.
        out[i] = h;
    }
}

// Turns the iterator range of ConvertToHalf into the pointer and count form that addLoop and
// timeLoop take, so batch and per-value loops are timed by the same code.
void oursBatchToHalf(const float* in, ZIR::half* out, std::size_t n) {
    ZIR::ConvertToHalf(in, in + n, out);
}

void oursBatchToFloat(const ZIR::half* in, float* out, std::size_t n) {
    ZIR::ConvertToFloat(in, in + n, out);
}

#ifdef ZIR_BENCH_HAVE_IMATH
// This file's own build of Imath's conversion. It is the reference for the f2h check and for the
// -mf16c loop, which is compared with it bit for bit.
void imathToHalf(const float* in, std::uint16_t* out, std::size_t n) {
    for (std::size_t i = 0; i < n; ++i)
        out[i] = Imath::half(in[i]).bits();
}

void imathToFloat(const std::uint16_t* in, float* out, std::size_t n) {
    for (std::size_t i = 0; i < n; ++i) {
        Imath::half h;
        h.setBits(in[i]);
        out[i] = h;
    }
}
#endif

// One iteration converts the whole input. The output is allocated once, before the timed loop, so
// that its allocation is not measured.
template <class In, class Out>
void timeLoop(benchmark::State& state, const std::vector<In>& in,
              void (*convert)(const In*, Out*, std::size_t)) {
    std::vector<Out> out(in.size());
    // Lets the address of the output escape. Together with ClobberMemory after each pass this
    // makes the compiler treat the results as read; otherwise it could drop stores that nobody
    // uses.
    benchmark::DoNotOptimize(out.data());
    for (auto _ : state) {
        convert(in.data(), out.data(), in.size());
        benchmark::ClobberMemory();
    }
}

// Same seed and same rules as floatInput(), only longer.
const std::vector<float>& streamedFloats() {
    static const std::vector<float> v = normalRangeFloats(kStreamed);
    return v;
}

// The input of h2f-64m is the batch conversion of streamedFloats(), made once. checkBatchRows
// compares this same vector with the per-value conversion, so the row runs on halves that have
// been checked.
const std::vector<ZIR::half>& streamedHalves() {
    static const std::vector<ZIR::half> v = [] {
        std::vector<ZIR::half> h(kStreamed);
        oursBatchToHalf(streamedFloats().data(), h.data(), h.size());
        return h;
    }();
    return v;
}

// How many of the halves differ from the per-value conversion of the floats.
std::size_t halvesOffPerValue(const std::vector<float>& in, const std::vector<ZIR::half>& out) {
    // Adds one for each mismatch. The output must be at least as long as the input, since only the
    // input's length bounds the loop.
    std::size_t bad = 0;
    for (std::size_t i = 0; i < in.size(); ++i)
        bad += out[i].bits() != ZIR::half(in[i]).bits();
    return bad;
}

// How many of the floats differ from the per-value conversion of the halves.
std::size_t floatsOffPerValue(const std::vector<ZIR::half>& in, const std::vector<float>& out) {
    std::size_t bad = 0;
    for (std::size_t i = 0; i < in.size(); ++i)
        bad += bitsOf(out[i]) != bitsOf(float(in[i]));
    return bad;
}

// Starts with a blank because it is appended to a finished sentence: 3 gives "... in all 1048576
// EXCEPT 3", and 0 leaves the sentence as it is.
std::string exceptText(std::size_t bad) {
    return bad ? ZIRBench::format(" EXCEPT %zu", bad) : std::string();
}

// Repeats each batch conversion once outside the timing and records the verdict under the row that
// times it. The reference is our own per-value conversion, so this part also runs in a build
// without Imath.
void checkBatchRows() {
    {
        const std::vector<float>& in = floatInput();
        std::vector<ZIR::half> out(in.size());
        oursBatchToHalf(in.data(), out.data(), in.size());
        const std::size_t bad = halvesOffPerValue(in, out);
        const std::string text =
            ZIRBench::format("ConvertToHalf (%s path) bit-equal to half(float) in all %zu%s",
                             ZIR::HalfConversionPath(), in.size(), exceptText(bad).c_str());
        // One result serves two rows, because both time the same call on the same floats and
        // differ only in their peer.
        ZIRBench::check("f2h-batch", bad == 0, text);
        ZIRBench::check("f2h-batch-f16c", bad == 0, text);
    }
    {
        const std::vector<ZIR::half>& in = halfInputAsHalves();
        std::vector<float> out(in.size());
        oursBatchToFloat(in.data(), out.data(), in.size());
        const std::size_t bad = floatsOffPerValue(in, out);
        const std::string text = ZIRBench::format("ConvertToFloat bit-equal to float(half) in all %zu%s",
                                                  in.size(), exceptText(bad).c_str());
        ZIRBench::check("h2f-batch", bad == 0, text);
        ZIRBench::check("h2f-batch-f16c", bad == 0, text);
    }
    {
        const std::vector<float>& in = streamedFloats();
        const std::size_t bad = halvesOffPerValue(in, streamedHalves());
        ZIRBench::check("f2h-64m", bad == 0,
                        ZIRBench::format("ConvertToHalf bit-equal to half(float) in all %zu%s", in.size(),
                                         exceptText(bad).c_str()));
        std::vector<float> back(in.size());
        oursBatchToFloat(streamedHalves().data(), back.data(), back.size());
        // Compared with float(half) of each half, not with the floats the halves were made from,
        // since those lost their low bits when they were rounded.
        const std::size_t badBack = floatsOffPerValue(streamedHalves(), back);
        ZIRBench::check("h2f-64m", badBack == 0,
                        ZIRBench::format("ConvertToFloat bit-equal to float(half) in all %zu%s", back.size(),
                                         exceptText(badBack).c_str()));
    }
#ifdef ZIR_BENCH_HAVE_IMATH
    {
        // the F16C loop rounds ties to even, as Imath's own loop does (checked in the f2h row)
        const std::vector<float>& in = floatInput();
        std::vector<std::uint16_t> peer(in.size()), plain(in.size());
        imathF16cToHalf(in.data(), peer.data(), in.size());
        imathToHalf(in.data(), plain.data(), in.size());
        const bool same = peer == plain;
        ZIRBench::check("f2h-batch-f16c", same,
                        same ? "the -mf16c loop bit-equal to Imath's own loop"
                             : "the -mf16c loop DIFFERS from Imath's own loop");
    }
    {
        // the F16C conversion quietens signalling NaNs: the only difference allowed
        const std::vector<std::uint16_t>& in = halfInput();
        std::vector<float> peer(in.size()), plain(in.size());
        imathF16cToFloat(in.data(), peer.data(), in.size());
        imathToFloat(in.data(), plain.data(), in.size());
        std::size_t quietened = 0, bad = 0;
        for (std::size_t i = 0; i < in.size(); ++i) {
            // Equal patterns need no further look, and that covers NaNs which come out the same
            // from both loops.
            if (bitsOf(peer[i]) == bitsOf(plain[i]))
                continue;
            // 0x400000 is the top significand bit of a float, which marks a NaN as quiet. Half
            // 0x7d00 widens to 0x7fa00000, and the instruction returns 0x7fe00000 instead. The
            // isnan test is needed because the same bit set in an ordinary number would be a wrong
            // value and has to count as bad.
            if (bitsOf(peer[i]) == (bitsOf(plain[i]) | 0x400000u) && std::isnan(plain[i]))
                ++quietened;
            else
                ++bad;
        }
        ZIRBench::check(
            "h2f-batch-f16c", bad == 0,
            ZIRBench::format("the -mf16c loop bit-equal to Imath's own loop but for %zu signalling "
                             "NaNs it quietens%s",
                             quietened, exceptText(bad).c_str()));
    }
#endif
}

// Registers one side of a row: convert over the whole of input(), timed per value; bytes, when not
// 0, the bytes one pass reads and writes.
template <class In, class Out>
void addLoop(const char* row, Side side, const std::vector<In>& (*input)(),
             void (*convert)(const In*, Out*, std::size_t), std::size_t bytes = 0) {
    // Calling input() here for the size also builds the cached data at registration. The call
    // inside the timed function then only fetches a reference, and the generation of the input
    // stays out of the measurement.
    ZIRBench::add(
        row, side, static_cast<std::int64_t>(input().size()),
        [input, convert](benchmark::State& s) { timeLoop(s, input(), convert); },
        static_cast<std::int64_t>(bytes));
}

// Compares the conversions before anything is timed. The comparisons with Imath need its header,
// so without it only the batch checks run.
void checkRows() {
    checkBatchRows();
#ifdef ZIR_BENCH_HAVE_IMATH
    {
        const std::vector<float>& in = floatInput();
        std::vector<std::uint16_t> ours(in.size()), peer(in.size());
        oursToHalf(in.data(), ours.data(), in.size());
        imathToHalf(in.data(), peer.data(), in.size());
        std::size_t ties = 0, bad = 0;
        for (std::size_t i = 0; i < in.size(); ++i) {
            if (ours[i] == peer[i])
                continue;
            // Imath rounds ties to even, ours away from zero: on an exact tie with an even kept
            // significand ours is one unit larger in magnitude.
            const bool tie = (bitsOf(in[i]) & 0x1fffu) == 0x1000u;
            // 0x3f801000 lies halfway between halves 0x3c00 and 0x3c01: Imath keeps the even
            // 0x3c00, ours gives 0x3c01. From 0x3f803000 both reach 0x3c02 and never get here.
            // Testing the low 13 bits is enough because the inputs are in the normal half range; a
            // subnormal result would drop more bits. The sign is the top bit of a half, so one
            // more in the pattern means a larger magnitude for negative values too.
            if (tie && ours[i] == peer[i] + 1)
                ++ties;
            else
                ++bad;
        }
        ZIRBench::check(
            "f2h", bad == 0,
            ZIRBench::format("%zu of %zu bit-equal, the other %zu exact ties (ours away from zero, "
                             "Imath to even)%s",
                             in.size() - ties - bad, in.size(), ties,
                             bad ? ZIRBench::format(", %zu OTHER DIFFERENCES", bad).c_str() : ""));
    }
    {
        // Runs over every 16-bit pattern instead of a sample, so NaNs, infinities and subnormals
        // are all compared, by their bits.
        std::vector<std::uint16_t> all(1 << 16);
        for (std::size_t i = 0; i < all.size(); ++i)
            all[i] = static_cast<std::uint16_t>(i);
        std::vector<float> ours(all.size()), peer(all.size());
        oursToFloat(all.data(), ours.data(), all.size());
        imathToFloat(all.data(), peer.data(), all.size());
        std::size_t bad = 0;
        for (std::size_t i = 0; i < all.size(); ++i)
            bad += bitsOf(ours[i]) != bitsOf(peer[i]);
        ZIRBench::check("h2f", bad == 0,
                        ZIRBench::format("all 65536 patterns bit-equal%s",
                                         bad ? ZIRBench::format(" EXCEPT %zu", bad).c_str() : ""));
    }
#endif
}

// memcpy of half the bytes a conversion of kStreamed values reads plus writes (6 bytes per value):
// it reads and writes 3 bytes per value, so both move the same number of bytes.
void streamedMemcpy(benchmark::State& s) {
    // 48 MiB read and 48 MiB written add up to the 64 MiB and 32 MiB that a conversion moves.
    const std::size_t bytes = kStreamed * 3;
    // Filling both buffers writes to all their pages, so the first touch of the memory falls
    // before the timed loop.
    std::vector<unsigned char> from(bytes, 1), to(bytes, 2);
    for (auto _ : s) {
        std::memcpy(to.data(), from.data(), bytes);
        benchmark::ClobberMemory();
    }
}

void registerBatchRows() {
    // Without Imath the names stay empty and the goals 0, so the same rows are defined in either
    // build.
    const char* f2hPeer = "";
    const char* h2fPeer = "";
    const char* f16cF2hPeer = "";
    const char* f16cH2fPeer = "";
    double goal = 0.0, f16cGoal = 0.0;
#ifdef ZIR_BENCH_HAVE_IMATH
    f2hPeer = "Imath half(float) loop";
    h2fPeer = "Imath float(half) loop";
    f16cF2hPeer = "Imath half(float) loop, -mf16c";
    f16cH2fPeer = "Imath float(half) loop, -mf16c";
    goal = 5.0;
    f16cGoal = 1.5;
#endif
    ZIRBench::defineRow("f2h-batch", {"ConvertToHalf, 1M floats in the normal half range (cache-resident)",
                                      f2hPeer, goal, 0.0, false});
    ZIRBench::defineRow("f2h-batch-f16c",
                        {"ConvertToHalf, the same 1M floats", f16cF2hPeer, f16cGoal, 0.0, false});
    ZIRBench::defineRow("h2f-batch",
                        {"ConvertToFloat, 1M random halves (cache-resident)", h2fPeer, goal, 0.0, false});
    ZIRBench::defineRow("h2f-batch-f16c",
                        {"ConvertToFloat, the same 1M halves", f16cH2fPeer, f16cGoal, 0.0, false});
    // The peer of the two 64 MiB rows is memcpy, which needs no library, so their name and goal do
    // not depend on Imath.
    ZIRBench::defineRow("f2h-64m", {"ConvertToHalf, 16M floats (64 MiB in, 32 MiB out, memory-bound)",
                                    "memcpy of the same 96 MiB (48 MiB copied)", 0.8, 0.0, true});
    ZIRBench::defineRow("h2f-64m", {"ConvertToFloat, 16M halves (32 MiB in, 64 MiB out, memory-bound)",
                                    "memcpy of the same 96 MiB (48 MiB copied)", 0.8, 0.0, true});

    // Our side is registered under both rows, once for each peer: Imath's ordinary loop and its
    // -mf16c loop.
    for (const char* row : {"f2h-batch", "f2h-batch-f16c"})
        addLoop(row, Side::Ours, &floatInput, &oursBatchToHalf);
    for (const char* row : {"h2f-batch", "h2f-batch-f16c"})
        addLoop(row, Side::Ours, &halfInputAsHalves, &oursBatchToFloat);
    // Our own per-value loop on the same input, a third side that shows what the batch form gains
    // over it.
    addLoop("f2h-batch", Side::Scalar, &floatInput, &oursToHalf);
    addLoop("h2f-batch", Side::Scalar, &halfInput, &oursToFloat);
#ifdef ZIR_BENCH_HAVE_IMATH
    addLoop("f2h-batch", Side::Peer, &floatInput, &imathToHalf);
    addLoop("h2f-batch", Side::Peer, &halfInput, &imathToFloat);
    addLoop("f2h-batch-f16c", Side::Peer, &floatInput, &imathF16cToHalf);
    addLoop("h2f-batch-f16c", Side::Peer, &halfInput, &imathF16cToFloat);
#else
    for (const char* row : {"f2h-batch", "f2h-batch-f16c", "h2f-batch", "h2f-batch-f16c"})
        ZIRBench::check(row, true, "no peer in this build");
#endif

    // Six bytes a value: four of the float and two of the half, whichever of them is read and
    // whichever is written.
    addLoop("f2h-64m", Side::Ours, &streamedFloats, &oursBatchToHalf, kStreamed * 6);
    addLoop("h2f-64m", Side::Ours, &streamedHalves, &oursBatchToFloat, kStreamed * 6);
    const std::int64_t streamedBytes = static_cast<std::int64_t>(kStreamed * 6);
    // One memcpy serves both directions. It is registered with the number of values, not of bytes,
    // so that its time per value stands beside that of the conversions.
    for (const char* row : {"f2h-64m", "h2f-64m"})
        ZIRBench::add(row, Side::Peer, static_cast<std::int64_t>(kStreamed), &streamedMemcpy, streamedBytes);
}

#ifdef ZIR_BENCH_HAVE_IMATH
// Times one plain loop of HalfPlainLoops.h over floatInput().
template <class H>
void addPlainLoop(const char* row, Side side, void (*convert)(const std::vector<float>&, std::vector<H>&)) {
    ZIRBench::add(row, side, static_cast<std::int64_t>(floatInput().size()), [convert](benchmark::State& s) {
        // Sized in advance because the loops by index assign to out[i] and never grow the vector.
        // The push_back loops clear it first, which keeps the capacity, so no reallocation enters
        // their time.
        std::vector<H> out(floatInput().size());
        for (auto _ : s) {
            convert(floatInput(), out);
            benchmark::DoNotOptimize(out.data());
            benchmark::ClobberMemory();
        }
    });
}

// half(float) in `for (i...) out[i] = half(in[i])` over std::vectors at each level, each build's
// halves checked against those of the f2h row's loop.
void registerPlainLoopRows() {
    // Both functions of an entry come from the same namespace, hence from the same flags; mixing
    // levels here would compare two builds instead of two libraries.
    struct Level {
        const char* row;
        const char* operation;
        double goal;
        void (*ours)(const std::vector<float>&, std::vector<ZIR::half>&);
        void (*imath)(const std::vector<float>&, std::vector<Imath::half>&);
    };
    using namespace HalfPlainLoops;
    const Level levels[] = {
        {"f2h-loop-o2", "float->half, plain loop over std::vector<float>, -O2", 1.3, &o2::oursToHalf,
         &o2::imathToHalf},
        {"f2h-loop-o3", "float->half, plain loop over std::vector<float>, -O3", 1.3, &o3::oursToHalf,
         &o3::imathToHalf},
        // Here Imath's half(float) is the processor's F16C instruction (ties to even); ours keeps its
        // rounding and conditions per value, and ConvertToHalf is the fast form for whole runs.
        {"f2h-loop-o3v3", "float->half, plain loop over std::vector<float>, -O3 -march=x86-64-v3", 0.0,
         &o3v3::oursToHalf, &o3v3::imathToHalf},
        // push_back's own code decides these: its reload of the vector's end goes through memory, and
        // where the compiler places it (which moves with any code around it) takes ours from about
        // 0.7 to 1.0 ns a value in either build, Imath's staying near 1.0. No goal for them.
        {"f2h-push-o2", "float->half, push_back into a std::vector<half>, -O2", 0.0, &o2::oursAppended,
         &o2::imathAppended},
        {"f2h-push-o3", "float->half, push_back into a std::vector<half>, -O3", 0.0, &o3::oursAppended,
         &o3::imathAppended},
    };
    for (const Level& level : levels) {
        ZIRBench::defineRow(level.row, {level.operation, "Imath half(float)", level.goal, 0.0, false});
        addPlainLoop(level.row, Side::Ours, level.ours);
        addPlainLoop(level.row, Side::Peer, level.imath);
        std::vector<ZIR::half> ours(floatInput().size());
        // The result is compared with half(float) as built in this file, so a level whose flags
        // changed a rounding would fail its row. The vector is given its full size first for the
        // loops that write by index.
        level.ours(floatInput(), ours);
        ZIRBench::check(level.row, halvesOffPerValue(floatInput(), ours) == 0,
                        "bit-equal to the f2h row's loop in all " + std::to_string(ours.size()));
    }
}
#endif

// Defines the rows for single values, then adds the plain loops, which need Imath, and the batch
// rows, which are registered in either build.
void registerRows() {
    ZIRBench::RowSpec f2h{"float->half, 1M floats in the normal half range", "", 0.0, 0.0, false};
    ZIRBench::RowSpec h2f{"half->float, 1M random halves", "", 0.0, 0.0, false};
#ifdef ZIR_BENCH_HAVE_IMATH
    f2h.peer = "Imath half(float)";
    f2h.peerGoal = 1.3;
    h2f.peer = "Imath float(half)";
    h2f.peerGoal = 1.0;
#endif
    ZIRBench::defineRow("f2h", f2h);
    ZIRBench::defineRow("h2f", h2f);
    addLoop("f2h", Side::Ours, &floatInput, &oursToHalf);
    addLoop("h2f", Side::Ours, &halfInput, &oursToFloat);
#ifdef ZIR_BENCH_HAVE_IMATH
    addLoop("f2h", Side::Peer, &floatInput, &imathToHalf);
    addLoop("h2f", Side::Peer, &halfInput, &imathToFloat);
    registerPlainLoopRows();
#else
    ZIRBench::check("f2h", true, "no peer in this build");
    ZIRBench::check("h2f", true, "no peer in this build");
    ZIRBench::dropped("float->half and half->float against Imath", "Imath was not found at configure time");
#endif
    registerBatchRows();
}

} // namespace

// Registration comes first and builds the cached inputs. The checks then run untimed on the same
// data, and runMain comes last.
int main(int argc, char** argv) {
    registerRows();
    checkRows();
    return ZIRBench::runMain(argc, argv);
}
