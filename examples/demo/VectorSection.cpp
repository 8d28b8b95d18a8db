#include "Sections.h"

#include <zir/core/SimpleTimer.h>
#include <zir/core/math/Matrix.h>
#include <zir/core/math/Vector.h>
#include <zir/core/math/VectorOperations.h>
#include <zir/core/memory/ZIRMemoryPrivate.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <iomanip>
#include <iostream>

namespace {

bool sameBits(const ZIR::float4& a, const ZIR::float4& b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
}

using TransformFunction = void (*)(const ZIR::float4x4&, ZIR::float4*, const ZIR::float4*);

// The best of a few rounds, in microseconds, of one form turning a batch a few times.
double bestTime(TransformFunction transform, const ZIR::float4x4& m, ZIR::float4* first,
                const ZIR::float4* last) {
    double best = -1.0;
    for (int round = 0; round < 5; ++round) {
        ZIR::Core::Util::SimpleTimer timer;
        timer.startTimer();
        for (int pass = 0; pass < 12; ++pass) // twelve turns by 30 degrees: the batch comes back
            transform(m, first, last);
        const double elapsed = timer.getElapsedTime(1);
        best = best < 0.0 ? elapsed : std::min(best, elapsed);
    }
    return best;
}

// A frame's worth of vertices turned about the z axis by both forms, in a block from the library's
// aligned allocation (so through the host's hooks, on the 16-byte boundary the SSE form needs).
void timeBatch() {
    using namespace ZIR;
    const std::size_t count = 1 << 16;
    void* block = ZIR_private::newAlignedMemory(eMemoryTypeArray, 2 * count * sizeof(float4), 16);
    float4* scalar = static_cast<float4*>(block);
    float4* sse = scalar + count;
    for (std::size_t i = 0; i < count; ++i)
        sse[i] = scalar[i] = float4(static_cast<float>(i % 256), static_cast<float>(i / 256), 1, 1);

    const float angle = 30.0f * 3.14159265f / 180.0f;
    float4x4 turn;
    turn(0, 0) = turn(1, 1) = std::cos(angle);
    turn(0, 1) = -std::sin(angle);
    turn(1, 0) = std::sin(angle);

    const double scalarTime = bestTime(&Transform, turn, scalar, scalar + count);
    const double sseTime = bestTime(&TransformSSE, turn, sse, sse + count);
    std::size_t same = 0;
    for (std::size_t i = 0; i < count; ++i)
        same += sameBits(scalar[i], sse[i]) ? 1 : 0;
    ZIR_private::deleteAlignedMemory(eMemoryTypeArray, block);

    const std::ios_base::fmtflags flags = std::cout.flags();
    const std::streamsize precision = std::cout.precision();
    std::cout << std::fixed << std::setprecision(0) << count << " vectors, 12 turns of 30 degrees: Transform "
              << scalarTime << " us, TransformSSE " << sseTime << " us, SSE speed-up " << std::setprecision(1)
              << scalarTime / sseTime << "x; " << same << " results bit-identical\n";
    std::cout.flags(flags);
    std::cout.precision(precision);
}

} // namespace

// Points, directions and a camera-like transform, then a batch of vectors through both forms.
void runVectorSection() {
    using namespace ZIR;
    std::cout << "== Vector math: vectors, matrices and batch transforms ==\n";

    float2 offset(3, 4);
    std::cout << "offset " << offset << " has length " << norm(offset);
    normalize(offset);
    std::cout << ", direction " << offset << "\n";
    const float3 xAxis(1, 0, 0), yAxis(0, 1, 0);
    std::cout << "cross of " << xAxis << " and " << yAxis << " = " << cross(xAxis, yAxis)
              << ", dot = " << dot(xAxis, yAxis) << "\n";
    std::cout << "size2 extent " << size2(640, 480) << " * " << size2(2, 2) << " = "
              << size2(640, 480) * size2(2, 2) << ", next power of two of 480: " << nextPowerOfTwo(480)
              << "\n";

    float2x2 quarterTurn(0.0f);
    quarterTurn(0, 1) = -1;
    quarterTurn(1, 0) = 1;
    std::cout << "quarter turn " << quarterTurn << " maps " << float2(2, 1) << " to "
              << quarterTurn * float2(2, 1) << "; twice: " << quarterTurn * quarterTurn << "\n";

    // scale by 2, then move by (10, 20, 30): a 4x4 on homogeneous points
    float4x4 m = 2.0f * float4x4();
    m(3, 3) = 1;
    m(0, 3) = 10;
    m(1, 3) = 20;
    m(2, 3) = 30;
    std::cout << "transform " << m << "\n";

    alignas(16) float4 points[4] = {float4(0, 0, 0, 1), float4(1, 2, 3, 1), float4(-0.5f, 0.25f, 4, 1),
                                    float4(7, -1, 0.125f, 1)};
    alignas(16) float4 viaSSE[4];
    std::memcpy(viaSSE, points, sizeof points);
    Transform(m, points, points + 4);
    TransformSSE(m, viaSSE, viaSSE + 4);
    std::cout << "SSE2 on this processor: " << (SupportsSSE() ? "yes" : "no") << "\n";
    for (int i = 0; i < 4; ++i)
        std::cout << "  Transform " << points[i] << "   TransformSSE " << viaSSE[i]
                  << (sameBits(points[i], viaSSE[i]) ? "   same bits"
                                                     : "   differs: the SSE form adds in pairs")
                  << "\n";

    // The forms differ where the order of the sums matters: x + y + z + w against (x + z) + (y + w).
    float4x4 sum(0.0f);
    sum(0, 0) = sum(0, 1) = sum(0, 2) = sum(0, 3) = 1;
    alignas(16) float4 big[2] = {float4(1e8f, 1, -1e8f, 1), float4(1e8f, 1, -1e8f, 1)};
    Transform(sum, big, big + 1);
    TransformSSE(sum, big + 1, big + 2);
    std::cout << "summing (1e8, 1, -1e8, 1): Transform gives " << big[0].x << ", TransformSSE gives "
              << big[1].x << "\n";
    timeBatch();
    std::cout << "\n";
}
