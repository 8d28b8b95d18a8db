// BoundingRect's hot operations in nanoseconds per call, with a counting allocation hook
// installed for the whole run: the rows confirm that none of them allocates.

#include "support/BenchRows.h"

#include <zir/core/math/Matrix.h>
#include <zir/core/math/Vector.h>
#include <zir/core/math/region_2d/BoundingRect.h>
#include <zir/core/memory/ZIRMemory.h>

#ifdef ZIR_BENCH_HAVE_IMATH
#include <Imath/ImathBox.h>
#include <Imath/ImathVec.h>
#endif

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

// Installed by main as the library's allocator. The counter only goes up, so a caller measures a
// stretch of code by subtracting two readings of it. Relaxed order is enough because the number
// orders no other memory access. Failure is reported by throwing, so a null pointer is never
// returned.
void* countingAllocate(std::size_t size, ZIR::MemoryType, const char*, int) {
    allocations.fetch_add(1, std::memory_order_relaxed);
    // malloc(0) may return null, which the next test would take for exhausted memory, so an empty
    // request asks for one byte.
    void* p = std::malloc(size == 0 ? 1 : size);
    if (p == nullptr)
        throw std::bad_alloc();
    return p;
}

// Must stay paired with the malloc in countingAllocate. Frees are not subtracted, so a block taken
// and released inside a measured stretch still counts as one allocation.
void countingDeallocate(void* block, ZIR::MemoryType, const char*, int) {
    std::free(block);
}

// ---- inputs ------------------------------------------------------------------------------------

constexpr std::size_t kCount = 1024;

// rects[i] and points[i] belong together by index: the point operations test each point against
// the rectangle at the same position. Both vectors hold kCount entries, which the loops below rely
// on instead of asking for the size.
struct Inputs {
    std::vector<BoundingRect> rects; // finite, non-empty, overlapping one another often
    std::vector<float2> points;
    float2x2 matrix; // a rotation with a shear: no NaN, no cancellation
};

// Built on the first call and then shared read-only, so the checks and the timed loops see the
// same values. The fixed seed repeats the same sequence from run to run.
const Inputs& inputs() {
    static const Inputs in = [] {
        Inputs r;
        ZIRBench::Random random(0x5eed0301);
        for (std::size_t i = 0; i < kCount; ++i) {
            const float2 a(random.uniform(-100.0f, 100.0f), random.uniform(-100.0f, 100.0f));
            // Sizes start at 1, so the second corner lies above the first in both coordinates and
            // the reference functions can use the corners without sorting them.
            const float2 size(random.uniform(1.0f, 80.0f), random.uniform(1.0f, 80.0f));
            r.rects.emplace_back(a, float2(a.x + size.x, a.y + size.y));
            // The point range is wider than that of the lower corners: a coordinate below -100 is
            // outside every rectangle, so the containment tests get misses as well as hits.
            r.points.emplace_back(random.uniform(-120.0f, 120.0f), random.uniform(-120.0f, 120.0f));
        }
        // Row 1 gives the transformed y, 0.7 * x + 0.9 * y, which is the coordinate that
        // transformRects and referenceTransform add up.
        r.matrix(0, 0) = 0.8f, r.matrix(0, 1) = -0.6f, r.matrix(1, 0) = 0.7f, r.matrix(1, 1) = 0.9f;
        return r;
    }();
    return in;
}

// ---- the operations, each over the whole input -------------------------------------------------

float includeRects(const Inputs& in) {
    float sum = 0.0f;
    for (std::size_t i = 0; i < kCount; ++i) {
        // include changes its object, so each step works on a copy. The shared input stays as it
        // was for later passes, and the cost of the copy is part of the time measured.
        BoundingRect r = in.rects[i];
        // The modulo closes the ring: entry 1023 is paired with entry 0, so no index runs past the
        // end.
        r.include(in.rects[(i + 1) % kCount]);
        // Adding up a coordinate gives the work a result that must be computed, and gives
        // registerAndCheck a value to compare with the reference.
        sum += r.maximum().x;
    }
    return sum;
}

// Unlike includeRects, this grows one rectangle through all the points, so each step depends on
// the one before it. The result takes one edge from each corner. It matches the reference only if
// a default-constructed rectangle adds nothing of its own to the bounds.
float includePoints(const Inputs& in) {
    BoundingRect r;
    for (std::size_t i = 0; i < kCount; ++i)
        r.include(in.points[i]);
    return r.maximum().x + r.minimum().y;
}

// Pairs that do not overlap are summed too. For x ranges 0..10 and 20..30 the reference expects
// 20, the larger minimum, so the check relies on intersect leaving that value in place even when
// the result is empty.
float intersectRects(const Inputs& in) {
    float sum = 0.0f;
    for (std::size_t i = 0; i < kCount; ++i) {
        BoundingRect r = in.rects[i];
        r.intersect(in.rects[(i + 1) % kCount]);
        sum += r.minimum().x;
    }
    return sum;
}

// Counts successes by adding the bool as 0 or 1. The offset of 7 must be the same in
// referenceContains, or the two would count different pairs.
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

// transform works in place, hence the copy. The largest y of the result is what referenceTransform
// finds from the four corners.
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
    // The sums are compared with == later, so the additions must run in the same index order as in
    // includeRects: float addition rounds, and another order could give another last bit.
    float sum = 0.0f;
    for (std::size_t i = 0; i < kCount; ++i)
        sum += std::max(in.rects[i].maximum().x, in.rects[(i + 1) % kCount].maximum().x);
    return sum;
}

float referenceIncludePoints(const Inputs& in) {
    // Infinite starting bounds act as an empty rectangle: the first point replaces both of them.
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

// Edges are inclusive: a rectangle that shares an edge with the outer one, or equals it, counts as
// contained.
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

// Takes the y of all four corners through row 1 of the matrix and keeps the largest. For corners
// (0, 0) and (10, 10) the values are 0, 9, 7 and 16, so top becomes 16. The order of the float
// operations is part of the answer, since the sum is compared exactly.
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

// Both functions return double so that int counts and float sums fit one table. Each converts to
// double without loss, so comparing them with == is as strict as comparing the original values.
struct Operation {
    const char* row;
    const char* text;
    double (*ours)(const Inputs&);
    double (*reference)(const Inputs&);
};

// The first string is the row's key: defineRow, check and add all use it to refer to the same row.
// The two functions of an entry must reduce their results in the same way, for instance both
// summing the largest x.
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

// These totals are added to by the timed loops, here and in timePairs, and read by main after the
// run.
std::atomic<long> timedCalls{0};
std::atomic<long> timedAllocations{0};

void registerAndCheck() {
    const Inputs& in = inputs();
    for (const Operation& op : kOperations) {
        ZIRBench::defineRow(op.row, {std::string(op.text) + ", per call", "", 0.0, 0.0, false});
        // The two readings enclose the measured operation alone. The reference runs after the
        // second one, so whatever it might allocate is not charged to the row.
        const long before = allocations.load();
        const double ours = op.ours(in);
        const long allocated = allocations.load() - before;
        const double reference = op.reference(in);
        ZIRBench::check(op.row, ours == reference && allocated == 0,
                        ZIRBench::format("%zu calls agree with plain min/max arithmetic%s, %ld allocations",
                                         kCount, ours == reference ? "" : " (DIFFERENT RESULT)", allocated));
        // The lambda runs later, from runMain, so it holds its own copy of the table entry. kCount
        // tells the harness that one iteration stands for 1,024 calls, which turns the time of a
        // pass into time per call.
        ZIRBench::add(op.row, Side::Ours, static_cast<std::int64_t>(kCount), [op](benchmark::State& s) {
            const Inputs& data = inputs();
            const long before = allocations.load();
            for (auto _ : s)
                benchmark::DoNotOptimize(op.ours(data));
            timedAllocations.fetch_add(allocations.load() - before);
            // One iteration is a whole pass, so 100 iterations add 102,400 calls.
            timedCalls.fetch_add(static_cast<long>(s.iterations()) * static_cast<long>(kCount));
        });
    }
}

// ---- beside Imath's Box2f: the rectangle arguments as callers usually write them ---------------
//
// 4,096 corner pairs (a <= b in both coordinates, so that Box2f(a, b) holds the same rectangle as
// BoundingRect(a, b)), each made into a rectangle at the call: grow one rectangle by all of them,
// intersect a frame with each and ask whether anything is left, ask whether a frame contains each,
// and build each and read its corners.

constexpr std::size_t kPairs = 4096;

// The vectors are parallel: index i names the same rectangle in each, and the peer members repeat
// the coordinates of ours so that both sides work on equal data.
struct Pairs {
    std::vector<float2> a, b;
    std::vector<BoundingRect> built; // BoundingRect(a, b), made before timing
    BoundingRect frame;
#ifdef ZIR_BENCH_HAVE_IMATH
    std::vector<Imath::V2f> peerA, peerB;
    std::vector<Imath::Box2f> peerBuilt;
    Imath::Box2f peerFrame;
#endif
};

const Pairs& pairs() {
    static const Pairs in = [] {
        Pairs p;
        ZIRBench::Random random(0x5eed0302);
        for (std::size_t i = 0; i < kPairs; ++i) {
            const float2 a(random.uniform(-1000.0f, 1000.0f), random.uniform(-1000.0f, 1000.0f));
            // The offsets are not negative, so b is never below a. Box2f stores its two arguments
            // as min and max without sorting them, and the references below also read a as the
            // lower corner.
            const float2 b(a.x + random.uniform(0.0f, 300.0f), a.y + random.uniform(0.0f, 300.0f));
            p.a.push_back(a);
            p.b.push_back(b);
            p.built.emplace_back(a, b);
#ifdef ZIR_BENCH_HAVE_IMATH
            p.peerA.emplace_back(a.x, a.y);
            p.peerB.emplace_back(b.x, b.y);
            p.peerBuilt.emplace_back(p.peerA.back(), p.peerB.back());
#endif
        }
        // The lower corners spread over -1000..1000 and the frame covers -500..600 by -400..700,
        // so pairs can fall inside it, across its edges or outside.
        p.frame = BoundingRect(float2(-500, -400), float2(600, 700));
#ifdef ZIR_BENCH_HAVE_IMATH
        p.peerFrame = Imath::Box2f(Imath::V2f(-500, -400), Imath::V2f(600, 700));
#endif
        return p;
    }();
    return in;
}

// Exact comparison of the four edges, with no tolerance: growing only selects among input
// coordinates, so a correct result has no rounding to forgive.
struct Corners4 {
    float x0, y0, x1, y1;
    bool operator==(const Corners4& o) const { return x0 == o.x0 && y0 == o.y0 && x1 == o.x1 && y1 == o.y1; }
};

Corners4 oursGrow(const Pairs& in) {
    BoundingRect r;
    for (std::size_t i = 0; i < kPairs; ++i)
        r.include(BoundingRect(in.a[i], in.b[i]));
    return {r.minimum().x, r.minimum().y, r.maximum().x, r.maximum().y};
}

// Same result as oursGrow but without building a rectangle at the call, so the difference between
// the two rows shows what that construction costs.
Corners4 oursGrowBuilt(const Pairs& in) {
    BoundingRect r;
    for (std::size_t i = 0; i < kPairs; ++i)
        r.include(in.built[i]);
    return {r.minimum().x, r.minimum().y, r.maximum().x, r.maximum().y};
}

int oursIntersect(const Pairs& in) {
    int n = 0;
    for (std::size_t i = 0; i < kPairs; ++i) {
        // intersect overwrites its object, so every pair starts from a new copy of the frame.
        BoundingRect r = in.frame;
        r.intersect(BoundingRect(in.a[i], in.b[i]));
        n += !r.isEmpty();
    }
    return n;
}

int oursContains(const Pairs& in) {
    int n = 0;
    for (std::size_t i = 0; i < kPairs; ++i)
        n += in.frame.contains(BoundingRect(in.a[i], in.b[i]));
    return n;
}

float oursConstruct(const Pairs& in) {
    float sum = 0.0f;
    for (std::size_t i = 0; i < kPairs; ++i) {
        // The corners are passed in the wrong order on purpose, so the constructor has to sort
        // them: the minimum must come out as a and the maximum as b for the sum to equal
        // peerConstruct's.
        const BoundingRect r(in.b[i], in.a[i]);
        sum += r.minimum().x - r.maximum().y;
    }
    return sum;
}

#ifdef ZIR_BENCH_HAVE_IMATH
Corners4 peerGrow(const Pairs& in) {
    // A default Box2f is empty, so the first extendBy sets its corners.
    Imath::Box2f box;
    for (std::size_t i = 0; i < kPairs; ++i)
        box.extendBy(Imath::Box2f(in.peerA[i], in.peerB[i]));
    return {box.min.x, box.min.y, box.max.x, box.max.y};
}

Corners4 peerGrowBuilt(const Pairs& in) {
    Imath::Box2f box;
    for (std::size_t i = 0; i < kPairs; ++i)
        box.extendBy(in.peerBuilt[i]);
    return {box.min.x, box.min.y, box.max.x, box.max.y};
}

// Serves as the peer for both the overlap and the contain row. It answers whether the boxes
// overlap, touching edges included, so for the contain row its count differs in meaning from ours.
int peerIntersects(const Pairs& in) {
    int n = 0;
    for (std::size_t i = 0; i < kPairs; ++i)
        n += in.peerFrame.intersects(Imath::Box2f(in.peerA[i], in.peerB[i]));
    return n;
}

float peerConstruct(const Pairs& in) {
    float sum = 0.0f;
    for (std::size_t i = 0; i < kPairs; ++i) {
        const Imath::Box2f box(in.peerA[i], in.peerB[i]);
        sum += box.min.x - box.max.y;
    }
    return sum;
}
#endif

// The same answers from plain comparisons.
int referenceOverlaps(const Pairs& in) {
    // Two ranges overlap when each begins no later than the other ends. An x range of -600..-450
    // meets the frame's -500..600, because -500 <= -450 and -600 <= 600. Both axes must pass.
    int n = 0;
    const BoundingRect& f = in.frame;
    for (std::size_t i = 0; i < kPairs; ++i)
        n += f.minimum().x <= in.b[i].x && in.a[i].x <= f.maximum().x && f.minimum().y <= in.b[i].y &&
             in.a[i].y <= f.maximum().y;
    return n;
}

int referenceContainsPairs(const Pairs& in) {
    // Here the pair's lower corner is held against the frame's lower edge: the x range -600..-450,
    // which overlaps the frame, fails because -500 <= -600 is false.
    int n = 0;
    const BoundingRect& f = in.frame;
    for (std::size_t i = 0; i < kPairs; ++i)
        n += f.minimum().x <= in.a[i].x && in.b[i].x <= f.maximum().x && f.minimum().y <= in.a[i].y &&
             in.b[i].y <= f.maximum().y;
    return n;
}

// R is deduced from the loop passed in: Corners4, int or float. The pairs are fetched before the
// first reading of the counter, so building them could not be counted as work of the loop.
template <class R> void timePairs(benchmark::State& s, R (*loop)(const Pairs&)) {
    const Pairs& in = pairs();
    const long before = allocations.load();
    for (auto _ : s)
        benchmark::DoNotOptimize(loop(in));
    timedAllocations.fetch_add(allocations.load() - before);
    timedCalls.fetch_add(static_cast<long>(s.iterations()) * static_cast<long>(kPairs));
}

void registerBesideImath() {
    const Pairs& in = pairs();
    struct Row {
        const char* id;
        const char* ours;
        const char* peer;
    };
    const Row rows[] = {
        {"grow", "include(BoundingRect(a, b)), 4,096 rectangles into one", "Box2f::extendBy(Box2f(a, b))"},
        {"grow-built", "include(rect), the same 4,096 made before, into one", "Box2f::extendBy(box)"},
        {"overlap", "intersect(BoundingRect(a, b)) of a frame, then isEmpty()",
         "Box2f::intersects(Box2f(a, b))"},
        {"contain", "contains(BoundingRect(a, b)) of a frame", "Box2f::intersects(Box2f(a, b))"},
        {"construct", "BoundingRect(b, a) (corners swapped), corners read", "Box2f(a, b)"},
    };
    for (const Row& row : rows) {
#ifdef ZIR_BENCH_HAVE_IMATH
        ZIRBench::defineRow(row.id, {std::string(row.ours) + ", per rectangle",
                                     std::string("Imath ") + row.peer, 1.0, 0.0, false});
#else
        ZIRBench::defineRow(row.id, {std::string(row.ours) + ", per rectangle", "", 0.0, 0.0, false});
#endif
    }
    // One measurement spans the four operations that follow, and its count is tested in the grow
    // row. An allocation by the intersection, containment or construction loop therefore fails
    // that row too.
    const long before = allocations.load();
    const Corners4 grown = oursGrow(in);
    const int overlaps = oursIntersect(in), contained = oursContains(in);
    const float built = oursConstruct(in);
    const long allocated = allocations.load() - before;
    // The expected bounds are grown from single points, a different overload from the one under
    // test, so a mistake in include(BoundingRect) does not repeat itself here.
    BoundingRect expected;
    for (std::size_t i = 0; i < kPairs; ++i) {
        expected.include(in.a[i]);
        expected.include(in.b[i]);
    }
    const Corners4 grownReference = {expected.minimum().x, expected.minimum().y, expected.maximum().x,
                                     expected.maximum().y};
#ifdef ZIR_BENCH_HAVE_IMATH
    ZIRBench::check(
        "grow", grown == grownReference && peerGrow(in) == grown && allocated == 0,
        ZIRBench::format("both grow to the corners of all %zu pairs, %ld allocations", kPairs, allocated));
    ZIRBench::check("grow-built", oursGrowBuilt(in) == grown && peerGrowBuilt(in) == grown,
                    ZIRBench::format("both grow to the same corners as from the pairs"));
    ZIRBench::check("overlap", overlaps == referenceOverlaps(in) && peerIntersects(in) == overlaps,
                    ZIRBench::format("both find %d of %zu overlapping the frame", overlaps, kPairs));
    // Each side is held to its own question: our count to the containment reference, Imath's to
    // the overlap count found above. Comparing the two with each other would fail for a pair that
    // crosses the frame's edge.
    ZIRBench::check("contain", contained == referenceContainsPairs(in) && peerIntersects(in) == overlaps,
                    ZIRBench::format("%d of %zu inside the frame (%d overlap it, Imath's answer)", contained,
                                     kPairs, overlaps));
    ZIRBench::check("construct", built == peerConstruct(in),
                    ZIRBench::format("both build the same %zu rectangles", kPairs));
    ZIRBench::add("grow", Side::Peer, kPairs, [](benchmark::State& s) { timePairs(s, &peerGrow); });
    ZIRBench::add("grow-built", Side::Peer, kPairs,
                  [](benchmark::State& s) { timePairs(s, &peerGrowBuilt); });
    ZIRBench::add("overlap", Side::Peer, kPairs, [](benchmark::State& s) { timePairs(s, &peerIntersects); });
    ZIRBench::add("contain", Side::Peer, kPairs, [](benchmark::State& s) { timePairs(s, &peerIntersects); });
    ZIRBench::add("construct", Side::Peer, kPairs, [](benchmark::State& s) { timePairs(s, &peerConstruct); });
#else
    ZIRBench::check("grow", grown == grownReference && allocated == 0, "no peer in this build");
    ZIRBench::check("grow-built", oursGrowBuilt(in) == grown, "no peer in this build");
    ZIRBench::check("overlap", overlaps == referenceOverlaps(in), "no peer in this build");
    ZIRBench::check("contain", contained == referenceContainsPairs(in), "no peer in this build");
    ZIRBench::check("construct", true, "no peer in this build");
    (void)built;
    ZIRBench::dropped("BoundingRect beside Imath's Box2f", "Imath was not found at configure time");
#endif
    ZIRBench::add("grow", Side::Ours, kPairs, [](benchmark::State& s) { timePairs(s, &oursGrow); });
    ZIRBench::add("grow-built", Side::Ours, kPairs,
                  [](benchmark::State& s) { timePairs(s, &oursGrowBuilt); });
    ZIRBench::add("overlap", Side::Ours, kPairs, [](benchmark::State& s) { timePairs(s, &oursIntersect); });
    ZIRBench::add("contain", Side::Ours, kPairs, [](benchmark::State& s) { timePairs(s, &oursContains); });
    ZIRBench::add("construct", Side::Ours, kPairs, [](benchmark::State& s) { timePairs(s, &oursConstruct); });
}

} // namespace

int main(int argc, char** argv) {
    // Comes first so that later library allocations pass through the hook. Both functions are set
    // together because countingDeallocate hands its block to std::free, which accepts only what
    // malloc and its relatives returned.
    ZIR::setAllocationDeallocationFunction(&countingAllocate, &countingDeallocate);
    inputs(); // the input vectors are made before anything is counted
    pairs();
    registerAndCheck();
    registerBesideImath();
    // The timed lambdas add to the totals while the benchmarks run, so the totals are read after
    // this call.
    const int status = ZIRBench::runMain(argc, argv);
    std::printf("| BoundingRect rows, all timed calls | | | | | | %s | %ld allocations in %ld timed calls, "
                "counted by the hook |\n",
                timedAllocations.load() == 0 ? "ok" : "MISMATCH", timedAllocations.load(), timedCalls.load());
    // An allocation inside a timed loop makes the process fail even when the harness itself
    // reports success.
    return status == 0 && timedAllocations.load() == 0 ? 0 : 1;
}
