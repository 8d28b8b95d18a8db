// The batch operations on aligned runs of float4: the SSE forms against Eigen's Matrix4f *
// Vector4f loop and against our scalar forms; the memory-bound transform next to a memcpy.

#include "support/BenchRows.h"

#include <zir/core/math/Matrix.h>
#include <zir/core/math/Vector.h>
#include <zir/core/math/VectorOperations.h>

#ifdef ZIR_BENCH_HAVE_EIGEN
#include <Eigen/Core>
#include <Eigen/StdVector>
#endif

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>
#include <vector>

namespace {

using ZIR::float4;
using ZIR::float4x4;
using ZIRBench::Side;

constexpr std::size_t kResident = 4096;     // 64 KiB: stays in the caches
constexpr std::size_t kStreamed = 4u << 20; // 64 MiB: every pass goes to memory

// An array of float4 on a 64-byte boundary.
struct Run {
    // The storage is raw: no float4 constructor runs, so fill has to write every element before
    // anything reads one.
    explicit Run(std::size_t n)
        : count(n), data(static_cast<float4*>(std::aligned_alloc(64, n * sizeof(float4)))) {
        // The rest of the program uses data without testing it, so a failed allocation ends the
        // run here.
        if (data == nullptr)
            std::abort();
    }
    ~Run() { std::free(data); }
    // The destructor frees data, so a copied Run would free the same block twice.
    Run(const Run&) = delete;
    Run& operator=(const Run&) = delete;
    // A const Run still hands out writable pointers. That is how fill and the timed bodies change
    // the vectors through a const Run&.
    float4* begin() const { return data; }
    float4* end() const { return data + count; }
    std::size_t count;
    float4* data;
};

// Components in [-1, 1); w in [0.5, 2) so that every vector qualifies for homogenization.
void fill(const Run& run, std::uint64_t seed) {
    // The contents depend only on the seed and the count, so two runs filled alike start out
    // identical. The checks rely on this to give each form the same input.
    ZIRBench::Random random(seed);
    for (float4& v : run) {
        v.x = random.uniform(-1.0f, 1.0f);
        v.y = random.uniform(-1.0f, 1.0f);
        v.z = random.uniform(-1.0f, 1.0f);
        v.w = random.uniform(0.5f, 2.0f);
    }
}

// A rotation in the xy, zw and xz planes: orthonormal, so the repeated in-place passes of the
// timing loops keep their vectors at the same length (no drift into infinities or denormals).
float4x4 rotation() {
    const double a = 0.3, b = 1.1, c = -0.7;
    // Only the entries of the rotated plane are written below. The product is a rotation only as
    // long as a default-constructed float4x4 is the identity.
    float4x4 r1, r2, r3;
    r1(0, 0) = float(std::cos(a)), r1(0, 1) = float(-std::sin(a)), r1(1, 0) = float(std::sin(a)),
          r1(1, 1) = float(std::cos(a));
    r2(2, 2) = float(std::cos(b)), r2(2, 3) = float(-std::sin(b)), r2(3, 2) = float(std::sin(b)),
          r2(3, 3) = float(std::cos(b));
    r3(0, 0) = float(std::cos(c)), r3(0, 2) = float(-std::sin(c)), r3(2, 0) = float(std::sin(c)),
          r3(2, 2) = float(std::cos(c));
    return r1 * r2 * r3;
}

std::uint32_t bitsOf(float f) {
    std::uint32_t i;
    // Copying the bytes reads the representation without breaking the aliasing rules, as a pointer
    // cast would.
    std::memcpy(&i, &f, sizeof i);
    return i;
}

// Distance in units in the last place between two finite floats of the same sign region.
std::int64_t ulps(float a, float b) {
    auto key = [](float f) {
        // Negative floats are mirrored so that the keys rise with the value: -0.0f has the bits of
        // INT32_MIN and gets key 0, just like +0.0f, and the smallest negative denormal gets -1.
        // In 64 bits neither the mirroring nor the later difference can overflow.
        const std::int64_t i = static_cast<std::int32_t>(bitsOf(f));
        return i < 0 ? std::int64_t(INT32_MIN) - i : i;
    };
    return std::llabs(key(a) - key(b));
}

#ifdef ZIR_BENCH_HAVE_EIGEN
using EigenVectors = std::vector<Eigen::Vector4f, Eigen::aligned_allocator<Eigen::Vector4f>>;

Eigen::Matrix4f eigenMatrix(const float4x4& m) {
    Eigen::Matrix4f e;
    // Copying by row and column keeps the result right whatever storage order the two matrix types
    // use.
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            e(r, c) = m(r, c);
    return e;
}

EigenVectors eigenCopy(const Run& run) {
    EigenVectors v(run.count);
    for (std::size_t i = 0; i < run.count; ++i)
        v[i] = Eigen::Vector4f(run.data[i].x, run.data[i].y, run.data[i].z, run.data[i].w);
    return v;
}

void eigenTransform(const Eigen::Matrix4f& m, EigenVectors& v) {
    // Eigen evaluates a matrix product into a temporary before assigning it, so x may stand on
    // both sides.
    for (Eigen::Vector4f& x : v)
        x = m * x;
}
#endif

// ---- checks on fresh inputs --------------------------------------------------------------------

void checkTransform(const char* row, std::size_t n) {
    const float4x4 m = rotation();
    Run scalar(n), sse(n);
    fill(scalar, 0x5eed0201);
    fill(sse, 0x5eed0201);
    // The transforms overwrite their runs, so a third, untouched copy keeps the original vectors
    // for the bounds, the paired sums and the Eigen comparison.
    const Run input(n);
    fill(input, 0x5eed0201);
    ZIR::Transform(m, scalar.begin(), scalar.end());
    ZIR::TransformSSE(m, sse.begin(), sse.end());
    // TransformSSE pairs the terms (x with z, y with w): it may differ from the left-to-right sum
    // by at most two roundings of the sum of the magnitudes of the terms.
    std::size_t outside = 0, equal = 0;
    for (std::size_t k = 0; k < n; ++k) {
        const float4& v = input.data[k];
        for (std::size_t i = 0; i < 4; ++i) {
            // The bound scales with the terms, not with the result, because terms that cancel
            // leave a small sum with a comparatively large error. With magnitudes adding up to 2
            // it is 2 * 2^-23 * 2, about 4.8e-7.
            const float bound = 2.0f * std::numeric_limits<float>::epsilon() *
                                (std::fabs(m(i, 0) * v.x) + std::fabs(m(i, 1) * v.y) +
                                 std::fabs(m(i, 2) * v.z) + std::fabs(m(i, 3) * v.w));
            const float d = std::fabs(scalar.data[k][i] - sse.data[k][i]);
            // Written as a negated <= so that a NaN difference counts as outside; d > bound would
            // let it pass.
            outside += !(d <= bound);
            equal += scalar.data[k][i] == sse.data[k][i];
        }
    }
    // Bit for bit, TransformSSE is the paired sum, also for a run that starts one vector further on.
    auto paired = [&m](const float4& v, std::size_t i) {
        // The parentheses fix the order of the additions. The bit comparison needs the compiler to
        // keep that order, and fusing a multiply with an add could already change the last bit.
        return (m(i, 0) * v.x + m(i, 2) * v.z) + (m(i, 1) * v.y + m(i, 3) * v.w);
    };
    std::size_t notPaired = 0;
    Run shifted(n + 1), shiftedInput(n + 1);
    fill(shifted, 0x5eed0208);
    fill(shiftedInput, 0x5eed0208);
    // Starting at element 1 puts the first vector 16 bytes past the 64-byte boundary. Element 0 is
    // neither transformed nor compared.
    ZIR::TransformSSE(m, shifted.begin() + 1, shifted.end());
    for (std::size_t k = 0; k < n; ++k)
        for (std::size_t i = 0; i < 4; ++i) {
            // Each component is compared twice, once for the run on the boundary and once for the
            // shifted one, hence the total of 8 * n in the message: 32,768 for 4,096 vectors.
            notPaired += bitsOf(paired(input.data[k], i)) != bitsOf(sse.data[k][i]);
            notPaired += bitsOf(paired(shiftedInput.data[k + 1], i)) != bitsOf(shifted.data[k + 1][i]);
        }
    // The inner format returns a temporary string that lives until this whole statement ends, so
    // its c_str() is still valid while the outer call reads it.
    std::string detail = ZIRBench::format(
        "TransformSSE bit-equal to the paired sum in %zu of %zu components and "
        "within 2 eps of the term magnitudes of Transform in all (%zu bit-equal "
        "to Transform)%s",
        8 * n - notPaired, 8 * n, equal, outside ? ZIRBench::format(", %zu OUTSIDE", outside).c_str() : "");
    bool ok = outside == 0 && notPaired == 0;
#ifdef ZIR_BENCH_HAVE_EIGEN
    // Eigen starts from the untouched input and is held to exact equality with the scalar
    // Transform, with no tolerance. Unlike the bit comparison above, == accepts zeros of different
    // sign.
    EigenVectors e = eigenCopy(input);
    eigenTransform(eigenMatrix(m), e);
    std::size_t differ = 0;
    for (std::size_t k = 0; k < n; ++k)
        for (int i = 0; i < 4; ++i)
            differ += !(e[k](i) == scalar.data[k][i]);
    detail += ZIRBench::format("; Eigen equal to Transform in %zu of %zu components%s", 4 * n - differ, 4 * n,
                               differ ? " (MISMATCH)" : "");
    ok = ok && differ == 0;
#endif
    ZIRBench::check(row, ok, detail);
}

void checkNormalize() {
    Run scalar(kResident), sse(kResident), fast(kResident);
    fill(scalar, 0x5eed0202);
    fill(sse, 0x5eed0202);
    fill(fast, 0x5eed0202);
    ZIR::Normalize(scalar.begin(), scalar.end());
    ZIR::NormalizeSSE(sse.begin(), sse.end());
    ZIR::NormalizeFastSSE(fast.begin(), fast.end());
    std::int64_t worst = 0;
    double worstFast = 0.0;
    for (std::size_t k = 0; k < kResident; ++k)
        for (std::size_t i = 0; i < 4; ++i) {
            worst = std::max(worst, ulps(scalar.data[k][i], sse.data[k][i]));
            const double ref = scalar.data[k][i];
            // A relative error has no meaning against a zero reference, so such components are
            // left out.
            if (ref != 0.0)
                worstFast = std::max(worstFast, std::fabs((fast.data[k][i] - ref) / ref));
        }
    ZIRBench::check("normalize", worst <= 4,
                    ZIRBench::format("NormalizeSSE within %lld ulp of Normalize (paired sum; 4 allowed)",
                                     static_cast<long long>(worst)));
    // The limit is 1.5 / 4096, about 3.66e-4, plus 1e-6 of slack for the roundings that follow the
    // estimate.
    ZIRBench::check(
        "normalize-fast", worstFast <= 1.5 * std::ldexp(1.0, -12) + 1e-6,
        ZIRBench::format("NormalizeFastSSE within %.2g relative of Normalize (estimate: 1.5*2^-12 = %.2g)",
                         worstFast, 1.5 * std::ldexp(1.0, -12)));
}

void checkHomogenize() {
    Run scalar(kResident), sse(kResident);
    fill(scalar, 0x5eed0203);
    fill(sse, 0x5eed0203);
    ZIR::Homogenize(scalar.begin(), scalar.end());
    ZIR::HomogenizeSSE(sse.begin(), sse.end());
    std::int64_t worst = 0;
    for (std::size_t k = 0; k < kResident; ++k)
        for (std::size_t i = 0; i < 4; ++i)
            worst = std::max(worst, ulps(scalar.data[k][i], sse.data[k][i]));
    // Multiplying by a rounded reciprocal rounds twice where a division rounds once, so bit
    // equality cannot be demanded here.
    ZIRBench::check(
        "homogenize", worst <= 2,
        ZIRBench::format("HomogenizeSSE within %lld ulp of Homogenize (reciprocal times; 2 allowed)",
                         static_cast<long long>(worst)));
}

// ---- timing ------------------------------------------------------------------------------------

template <class Body> void timeRun(benchmark::State& state, std::size_t n, std::uint64_t seed, Body body) {
    // Allocation and filling happen before the loop and stay out of the measured time. The body
    // works in place, so from the second pass on it receives the result of the pass before.
    Run run(n);
    fill(run, seed);
    for (auto _ : state) {
        body(run);
        // Makes the compiler assume that memory is read here, so it cannot drop or merge the
        // stores of successive passes.
        benchmark::ClobberMemory();
    }
    benchmark::DoNotOptimize(run.data);
}

void addTransformRow(const char* row, std::size_t n, bool streamed) {
    // Counts one read and one write of each vector: 2 * 4,194,304 * 16 = 134,217,728 bytes per
    // pass for the streamed row. A 0 makes add leave out the byte counter.
    const std::int64_t bytes = streamed ? static_cast<std::int64_t>(2 * n * sizeof(float4)) : 0;
    const float4x4 m = rotation();
    // The outer lambdas copy n and m because they run from runMain, after this function has
    // returned. The inner ones may refer to m, since timeRun finishes before the outer lambda
    // does.
    ZIRBench::add(
        row, Side::Ours, static_cast<std::int64_t>(n),
        [n, m](benchmark::State& s) {
            timeRun(s, n, 0x5eed0204, [&m](const Run& r) { ZIR::TransformSSE(m, r.begin(), r.end()); });
        },
        bytes);
    ZIRBench::add(
        row, Side::Scalar, static_cast<std::int64_t>(n),
        [n, m](benchmark::State& s) {
            timeRun(s, n, 0x5eed0204, [&m](const Run& r) { ZIR::Transform(m, r.begin(), r.end()); });
        },
        bytes);
#ifdef ZIR_BENCH_HAVE_EIGEN
    ZIRBench::add(
        row, Side::Peer, static_cast<std::int64_t>(n),
        [n, m](benchmark::State& s) {
            // Same seed as the other two sides, so all three begin with equal vectors. The copy
            // and the matrix conversion are done before the loop and are not timed.
            Run run(n);
            fill(run, 0x5eed0204);
            EigenVectors v = eigenCopy(run);
            const Eigen::Matrix4f e = eigenMatrix(m);
            for (auto _ : s) {
                eigenTransform(e, v);
                benchmark::ClobberMemory();
            }
            benchmark::DoNotOptimize(v.data());
        },
        bytes);
#endif
    // Only the streamed row gets a limit: a memcpy reads one 64 MiB array and writes another,
    // which matches the byte count of a transform pass.
    if (streamed)
        ZIRBench::add(
            row, Side::Limit, static_cast<std::int64_t>(n),
            [n](benchmark::State& s) {
                Run from(n), to(n);
                fill(from, 0x5eed0204);
                // Writing the destination once beforehand maps its pages, so the first timed copy
                // does not pay for page faults.
                fill(to, 0x5eed0205);
                for (auto _ : s) {
                    std::memcpy(to.data, from.data, n * sizeof(float4));
                    benchmark::ClobberMemory();
                }
            },
            bytes);
}

void registerRows() {
    // Without Eigen the peer name stays empty and the goal 0, which prints no verdict in the peer
    // column.
    const char* peer = "";
    double peerGoal = 0.0;
#ifdef ZIR_BENCH_HAVE_EIGEN
    peer = "Eigen Matrix4f * Vector4f";
    peerGoal = 1.0;
#else
    ZIRBench::dropped("TransformSSE against Eigen", "Eigen was not found at configure time");
#endif
    // The numbers after the peer are the goals for peer time and scalar time over our time. The
    // last value turns on the bytes-per-second note, wanted only for the memory-bound row.
    ZIRBench::defineRow("transform-4k",
                        {"TransformSSE, 4,096 aligned float4 (cache-resident)", peer, peerGoal, 2.0, false});
    ZIRBench::defineRow("transform-4m",
                        {"TransformSSE, 4M aligned float4 (memory-bound)", peer, peerGoal, 2.0, true});
    ZIRBench::defineRow("normalize", {"NormalizeSSE, 4,096 aligned float4", "", 0.0, 2.0, false});
    // A scalar goal of 0 shows the ratio without judging it.
    ZIRBench::defineRow("normalize-fast", {"NormalizeFastSSE, 4,096 aligned float4 (vs scalar Normalize)", "",
                                           0.0, 0.0, false});
    ZIRBench::defineRow("homogenize", {"HomogenizeSSE, 4,096 aligned float4", "", 0.0, 2.0, false});

    addTransformRow("transform-4k", kResident, false);
    addTransformRow("transform-4m", kStreamed, true);

    const auto n = static_cast<std::int64_t>(kResident);
    ZIRBench::add("normalize", Side::Ours, n, [](benchmark::State& s) {
        timeRun(s, kResident, 0x5eed0206, [](const Run& r) { ZIR::NormalizeSSE(r.begin(), r.end()); });
    });
    ZIRBench::add("normalize", Side::Scalar, n, [](benchmark::State& s) {
        timeRun(s, kResident, 0x5eed0206, [](const Run& r) { ZIR::Normalize(r.begin(), r.end()); });
    });
    ZIRBench::add("normalize-fast", Side::Ours, n, [](benchmark::State& s) {
        timeRun(s, kResident, 0x5eed0206, [](const Run& r) { ZIR::NormalizeFastSSE(r.begin(), r.end()); });
    });
    // Times the same Normalize as the row above, because each row takes its scalar figure from a
    // benchmark of its own.
    ZIRBench::add("normalize-fast", Side::Scalar, n, [](benchmark::State& s) {
        timeRun(s, kResident, 0x5eed0206, [](const Run& r) { ZIR::Normalize(r.begin(), r.end()); });
    });
    ZIRBench::add("homogenize", Side::Ours, n, [](benchmark::State& s) {
        timeRun(s, kResident, 0x5eed0207, [](const Run& r) { ZIR::HomogenizeSSE(r.begin(), r.end()); });
    });
    ZIRBench::add("homogenize", Side::Scalar, n, [](benchmark::State& s) {
        timeRun(s, kResident, 0x5eed0207, [](const Run& r) { ZIR::Homogenize(r.begin(), r.end()); });
    });
    ZIRBench::note("transform-4m", "bytes = one read and one write of the 64 MiB array per pass");
}

} // namespace

int main(int argc, char** argv) {
    // Rows are defined first so that a failing check can name the operation by its table text. The
    // checks have to come before runMain, which counts an unchecked row as a failure.
    registerRows();
    checkTransform("transform-4k", kResident);
    // At this size the check holds five runs of about 64 MiB at once, some 320 MiB, and a sixth
    // array when Eigen is built in.
    checkTransform("transform-4m", kStreamed);
    checkNormalize();
    checkHomogenize();
    return ZIRBench::runMain(argc, argv);
}
