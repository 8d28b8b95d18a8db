// BoundingRect's hot operations in nanoseconds per call, with a counting allocation hook
// installed for the whole run: the rows confirm that none of them allocates.

#include "support/BenchRows.h"

#include <zir/core/math/Matrix.h>
#include <zir/core/math/Vector.h>
#include <zir/core/math/region_2d/BoundingRect.h>
#include <zir/core/memory/ZIRMemory.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <new>
#include <vector>

namespace {

using ZIR::BoundingRect;
using ZIR::float2;
using ZIR::float2x2;
using ZIRBench::Side;

// ---- counting hook -----------------------------------------------------------------------------

std::atomic<long> allocations{0};

void* countingAllocate(std::size_t size, ZIR::MemoryType, const char*, int) {
    allocations.fetch_add(1, std::memory_order_relaxed);
    void* p = std::malloc(size == 0 ? 1 : size);
    if (p == nullptr)
        throw std::bad_alloc();
    return p;
}

void countingDeallocate(void* block, ZIR::MemoryType, const char*, int) {
    std::free(block);
}

// ---- inputs ------------------------------------------------------------------------------------

constexpr std::size_t kCount = 1024;

struct Inputs {
    std::vector<BoundingRect> rects; // finite, non-empty, overlapping one another often
    std::vector<float2> points;
    float2x2 matrix; // a rotation with a shear: no NaN, no cancellation
};

const Inputs& inputs() {
    static const Inputs in = [] {
        Inputs r;
        ZIRBench::Random random(0x5eed0301);
        for (std::size_t i = 0; i < kCount; ++i) {
            const float2 a(random.uniform(-100.0f, 100.0f), random.uniform(-100.0f, 100.0f));
            const float2 size(random.uniform(1.0f, 80.0f), random.uniform(1.0f, 80.0f));
            r.rects.emplace_back(a, float2(a.x + size.x, a.y + size.y));
            r.points.emplace_back(random.uniform(-120.0f, 120.0f), random.uniform(-120.0f, 120.0f));
        }
        r.matrix(0, 0) = 0.8f, r.matrix(0, 1) = -0.6f, r.matrix(1, 0) = 0.7f, r.matrix(1, 1) = 0.9f;
        return r;
    }();
    return in;
}

// ---- the operations, each over the whole input -------------------------------------------------

float includeRects(const Inputs& in) {
    float sum = 0.0f;
    for (std::size_t i = 0; i < kCount; ++i) {
        BoundingRect r = in.rects[i];
        r.include(in.rects[(i + 1) % kCount]);
        sum += r.maximum().x;
    }
    return sum;
}

float includePoints(const Inputs& in) {
    BoundingRect r;
    for (std::size_t i = 0; i < kCount; ++i)
        r.include(in.points[i]);
    return r.maximum().x + r.minimum().y;
}

float intersectRects(const Inputs& in) {
    float sum = 0.0f;
    for (std::size_t i = 0; i < kCount; ++i) {
        BoundingRect r = in.rects[i];
        r.intersect(in.rects[(i + 1) % kCount]);
        sum += r.minimum().x;
    }
    return sum;
}

int containsRects(const Inputs& in) {
    int n = 0;
    for (std::size_t i = 0; i < kCount; ++i)
        n += in.rects[i].contains(in.rects[(i + 7) % kCount]);
    return n;
}

int containsPoints(const Inputs& in) {
    int n = 0;
    for (std::size_t i = 0; i < kCount; ++i)
        n += in.rects[i].contains(in.points[i]);
    return n;
}

float transformRects(const Inputs& in) {
    float sum = 0.0f;
    for (std::size_t i = 0; i < kCount; ++i) {
        BoundingRect r = in.rects[i];
        r.transform(in.matrix);
        sum += r.maximum().y;
    }
    return sum;
}

// ---- references: the same results from plain min/max arithmetic --------------------------------

float referenceInclude(const Inputs& in) {
    float sum = 0.0f;
    for (std::size_t i = 0; i < kCount; ++i)
        sum += std::max(in.rects[i].maximum().x, in.rects[(i + 1) % kCount].maximum().x);
    return sum;
}

float referenceIncludePoints(const Inputs& in) {
    float maxX = -INFINITY, minY = INFINITY;
    for (const float2& p : in.points) {
        maxX = std::max(maxX, p.x);
        minY = std::min(minY, p.y);
    }
    return maxX + minY;
}

float referenceIntersect(const Inputs& in) {
    float sum = 0.0f;
    for (std::size_t i = 0; i < kCount; ++i)
        sum += std::max(in.rects[i].minimum().x, in.rects[(i + 1) % kCount].minimum().x);
    return sum;
}

int referenceContains(const Inputs& in) {
    int n = 0;
    for (std::size_t i = 0; i < kCount; ++i) {
        const BoundingRect& a = in.rects[i];
        const BoundingRect& b = in.rects[(i + 7) % kCount];
        n += a.minimum().x <= b.minimum().x && a.minimum().y <= b.minimum().y &&
             b.maximum().x <= a.maximum().x && b.maximum().y <= a.maximum().y;
    }
    return n;
}

int referenceContainsPoints(const Inputs& in) {
    int n = 0;
    for (std::size_t i = 0; i < kCount; ++i) {
        const BoundingRect& a = in.rects[i];
        const float2& p = in.points[i];
        n += a.minimum().x <= p.x && a.minimum().y <= p.y && p.x <= a.maximum().x && p.y <= a.maximum().y;
    }
    return n;
}

float referenceTransform(const Inputs& in) {
    float sum = 0.0f;
    const float2x2& m = in.matrix;
    for (std::size_t i = 0; i < kCount; ++i) {
        const BoundingRect& r = in.rects[i];
        const float xs[2] = {r.minimum().x, r.maximum().x};
        const float ys[2] = {r.minimum().y, r.maximum().y};
        float top = -INFINITY;
        for (float x : xs)
            for (float y : ys)
                top = std::max(top, (0.0f + m(1, 0) * x) + m(1, 1) * y);
        sum += top;
    }
    return sum;
}

struct Operation {
    const char* row;
    const char* text;
    double (*ours)(const Inputs&);
    double (*reference)(const Inputs&);
};

const Operation kOperations[] = {
    {"include", "BoundingRect::include(BoundingRect)",
     [](const Inputs& in) { return double(includeRects(in)); },
     [](const Inputs& in) { return double(referenceInclude(in)); }},
    {"include-point", "BoundingRect::include(float2)",
     [](const Inputs& in) { return double(includePoints(in)); },
     [](const Inputs& in) { return double(referenceIncludePoints(in)); }},
    {"intersect", "BoundingRect::intersect(BoundingRect)",
     [](const Inputs& in) { return double(intersectRects(in)); },
     [](const Inputs& in) { return double(referenceIntersect(in)); }},
    {"contains", "BoundingRect::contains(BoundingRect)",
     [](const Inputs& in) { return double(containsRects(in)); },
     [](const Inputs& in) { return double(referenceContains(in)); }},
    {"contains-point", "BoundingRect::contains(float2)",
     [](const Inputs& in) { return double(containsPoints(in)); },
     [](const Inputs& in) { return double(referenceContainsPoints(in)); }},
    {"transform", "BoundingRect::transform(float2x2)",
     [](const Inputs& in) { return double(transformRects(in)); },
     [](const Inputs& in) { return double(referenceTransform(in)); }},
};

std::atomic<long> timedCalls{0};
std::atomic<long> timedAllocations{0};

void registerAndCheck() {
    const Inputs& in = inputs();
    for (const Operation& op : kOperations) {
        ZIRBench::defineRow(op.row, {std::string(op.text) + ", per call", "", 0.0, 0.0, false});
        const long before = allocations.load();
        const double ours = op.ours(in);
        const long allocated = allocations.load() - before;
        const double reference = op.reference(in);
        ZIRBench::check(op.row, ours == reference && allocated == 0,
                        ZIRBench::format("%zu calls agree with plain min/max arithmetic%s, %ld allocations",
                                         kCount, ours == reference ? "" : " (DIFFERENT RESULT)", allocated));
        ZIRBench::add(op.row, Side::Ours, static_cast<std::int64_t>(kCount), [op](benchmark::State& s) {
            const Inputs& data = inputs();
            const long before = allocations.load();
            for (auto _ : s)
                benchmark::DoNotOptimize(op.ours(data));
            timedAllocations.fetch_add(allocations.load() - before);
            timedCalls.fetch_add(static_cast<long>(s.iterations()) * static_cast<long>(kCount));
        });
    }
}

} // namespace

int main(int argc, char** argv) {
    ZIR::setAllocationDeallocationFunction(&countingAllocate, &countingDeallocate);
    inputs(); // the input vectors are made before anything is counted
    registerAndCheck();
    const int status = ZIRBench::runMain(argc, argv);
    std::printf("| BoundingRect rows, all timed calls | | | | | | %s | %ld allocations in %ld timed calls, "
                "counted by the hook |\n",
                timedAllocations.load() == 0 ? "ok" : "MISMATCH", timedAllocations.load(), timedCalls.load());
    return status == 0 && timedAllocations.load() == 0 ? 0 : 1;
}
