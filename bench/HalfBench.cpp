// float -> half and half -> float over 1M values, ours against Imath's half.

#include "support/BenchRows.h"

#include <zir/core/math/Half.h>

#ifdef ZIR_BENCH_HAVE_IMATH
#include <Imath/half.h>
#endif

#include <cstdint>
#include <cstring>
#include <vector>

namespace {

using ZIRBench::Side;

constexpr std::size_t kCount = 1 << 20;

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
std::vector<float> normalRangeFloats() {
    ZIRBench::Random random(0x5eed0001);
    std::vector<float> v(kCount);
    for (float& f : v) {
        std::uint32_t bits;
        do {
            const std::uint64_t r = random.next();
            const std::uint32_t exponent =
                113 + static_cast<std::uint32_t>((r >> 32) % 30); // half exponent 1..30
            bits = (static_cast<std::uint32_t>(r >> 63) << 31) | (exponent << 23) |
                   static_cast<std::uint32_t>(r & 0x7fffff);
        } while ((bits & 0x7fffffffu) >= bitsOf(65520.0f));
        f = floatOf(bits);
    }
    return v;
}

std::vector<std::uint16_t> randomHalves() {
    ZIRBench::Random random(0x5eed0002);
    std::vector<std::uint16_t> v(kCount);
    for (std::uint16_t& h : v)
        h = static_cast<std::uint16_t>(random.next() >> 48);
    return v;
}

const std::vector<float>& floatInput() {
    static const std::vector<float> v = normalRangeFloats();
    return v;
}

const std::vector<std::uint16_t>& halfInput() {
    static const std::vector<std::uint16_t> v = randomHalves();
    return v;
}

void oursToHalf(const float* in, std::uint16_t* out, std::size_t n) {
    for (std::size_t i = 0; i < n; ++i)
        out[i] = ZIR::half(in[i]).bits();
}

void oursToFloat(const std::uint16_t* in, float* out, std::size_t n) {
    for (std::size_t i = 0; i < n; ++i) {
        ZIR::half h;
        h.setBits(in[i]);
        out[i] = h;
    }
}

#ifdef ZIR_BENCH_HAVE_IMATH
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

template <class In, class Out>
void timeLoop(benchmark::State& state, const std::vector<In>& in,
              void (*convert)(const In*, Out*, std::size_t)) {
    std::vector<Out> out(in.size());
    benchmark::DoNotOptimize(out.data());
    for (auto _ : state) {
        convert(in.data(), out.data(), in.size());
        benchmark::ClobberMemory();
    }
}

void checkRows() {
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
    ZIRBench::add("f2h", Side::Ours, kCount,
                  [](benchmark::State& s) { timeLoop(s, floatInput(), &oursToHalf); });
    ZIRBench::add("h2f", Side::Ours, kCount,
                  [](benchmark::State& s) { timeLoop(s, halfInput(), &oursToFloat); });
#ifdef ZIR_BENCH_HAVE_IMATH
    ZIRBench::add("f2h", Side::Peer, kCount,
                  [](benchmark::State& s) { timeLoop(s, floatInput(), &imathToHalf); });
    ZIRBench::add("h2f", Side::Peer, kCount,
                  [](benchmark::State& s) { timeLoop(s, halfInput(), &imathToFloat); });
#else
    ZIRBench::check("f2h", true, "no peer in this build");
    ZIRBench::check("h2f", true, "no peer in this build");
    ZIRBench::dropped("float->half and half->float against Imath", "Imath was not found at configure time");
#endif
}

} // namespace

int main(int argc, char** argv) {
    registerRows();
    checkRows();
    return ZIRBench::runMain(argc, argv);
}
