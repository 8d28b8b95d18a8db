// Allocation-failure sweeps over the regions: the wrapper's copies, assignment and every operation
// that creates its internal region, and the rectangle operations that build a point list.

#include "FailureInjection.h"
#include "math/region_2d/RegionTestSupport.h"

#include <zir/core/math/region_2d/BoundingRect.h>
#include <zir/core/math/region_2d/BoundingRegion.h>
#include <zir/core/math/region_2d/IntegerRect.h>
#include <zir/core/memory/ZIRMemory.h>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using namespace ZIR;
using namespace RegionTest;
using ZIRTest::completesWithFailureAt;
using ZIRTest::Source;

namespace {

// HookedTest installs the counting hooks in SetUp, so the library's allocations in the test bodies
// pass through them and can be failed.
class RegionSweep : public ZIRTest::HookedTest {};

// Maps R(0, 0, 10, 10) to a rectangle with one range from -10 to 0, so a finished transform can be
// told from an untouched rectangle.
const float2x2 rotate90 = matrix(0, -1, 1, 0);

} // namespace

TEST_F(RegionSweep, CopyConstructionLeavesNothingBehind) {
    // Built outside the sweeps, so its own allocation is never the one that fails.
    const BoundingRegion source(float2(0, 0), float2(1, 2));
    ZIRTest::sweepBoth("BoundingRegion copy construction", [&](Source s, long k) {
        return completesWithFailureAt(s, k, [&] {
            const BoundingRegion copy(source);
            EXPECT_TRUE(sameCorners(copy.boundingRect(), source.boundingRect()));
        });
    });
    ZIRTest::sweepBoth("BoundingRegion clone", [&](Source s, long k) {
        return completesWithFailureAt(s, k, [&] {
            BoundingRegion* clone = source.clone();
            EXPECT_TRUE(sameCorners(clone->boundingRect(), source.boundingRect()));
            // The caller owns the clone, so a round that completes has to release it here. If
            // clone() throws, there is no pointer to release.
            ZIR_DELETE(clone);
        });
    });
    ZIRTest::sweepBoth("BoundingRegion(a, b)", [&](Source s, long k) {
        return completesWithFailureAt(s, k, [&] { const BoundingRegion made(float2(3, 4), float2(1, 2)); });
    });
    ZIRTest::sweepBoth("BoundingRect clone", [&](Source s, long k) {
        return completesWithFailureAt(s, k, [&] {
            // The rectangle is a temporary that ends with this statement, so the comparison below
            // needs corners that the clone holds itself.
            BoundingRect* clone = R(0, 0, 1, 1).clone();
            EXPECT_TRUE(sameCorners(*clone, R(0, 0, 1, 1)));
            ZIR_DELETE(clone);
        });
    });
}

TEST_F(RegionSweep, FailedAssignmentLeavesTheLeftOperandUnchanged) {
    const BoundingRegion source(float2(0, 0), float2(1, 2));
    ZIRTest::sweepBoth("BoundingRegion assignment (target holds a region)", [&](Source s, long k) {
        // Rebuilt for each k and before the failure is set, since a round that completes
        // overwrites it.
        BoundingRegion target(float2(5, 5), float2(6, 7));
        const bool done = completesWithFailureAt(s, k, [&] { target = source; });
        // Just two results are allowed: the source's corners after success, the old ones after a
        // failure. A half-done copy, or a target emptied before the new region exists, would match
        // neither.
        EXPECT_TRUE(sameCorners(target.boundingRect(), done ? R(0, 0, 1, 2) : R(5, 5, 6, 7))) << k;
        EXPECT_TRUE(sameCorners(source.boundingRect(), R(0, 0, 1, 2)));
        return done;
    });
    ZIRTest::sweepBoth("BoundingRegion assignment (empty target)", [&](Source s, long k) {
        BoundingRegion target;
        const bool done = completesWithFailureAt(s, k, [&] { target = source; });
        if (!done) {
            EXPECT_EQ(convertString(target.toString()), "[]") << k;
        }
        return done;
    });
}

// Every operation that makes an empty wrapper create its internal region. After a failure the
// wrapper is still a valid nowhere and the operation can be repeated.
struct CreatingOperation {
    const char* what;
    // Runs several times per entry: once for the expected value, then on a new wrapper for each k
    // and again after a failure, so it must not change what it captures.
    std::function<void(BoundingRegion&)> apply;
};

TEST_F(RegionSweep, OperationsThatCreateTheInternalRegion) {
    // The arguments are built once, before the sweeps, and captured by reference: the failures
    // then fall on the operation alone, and the arguments must outlive the list.
    const Triangle triangle(float2(0, 0), float2(4, 0), float2(0, 2));
    const BoundingRegion wrapped(float2(-1, -1), float2(1, 1));
    const BoundingRect b = R(1, 1, 2, 3);
    const std::vector<CreatingOperation> operations = {
        {"include(point)", [](BoundingRegion& w) { w.include(float2(1, 1)); }},
        {"include(BoundingRect)", [&](BoundingRegion& w) { w.include(b); }},
        {"include(triangle)", [&](BoundingRegion& w) { w.include(triangle); }},
        {"include(BoundingRegion)", [&](BoundingRegion& w) { w.include(wrapped); }},
        {"intersect(BoundingRect)", [&](BoundingRegion& w) { w.intersect(b); }},
        {"intersect(triangle)", [&](BoundingRegion& w) { w.intersect(triangle); }},
        {"subtract(BoundingRect)", [&](BoundingRegion& w) { w.subtract(b); }},
        {"subtract(BoundingRegion)", [&](BoundingRegion& w) { w.subtract(wrapped); }},
        {"dilate(BoundingRect)", [&](BoundingRegion& w) { w.dilate(b); }},
        {"dilate(triangle)", [&](BoundingRegion& w) { w.dilate(triangle); }},
        {"erode", [&](BoundingRegion& w) { w.erode(b); }},
        {"transform", [](BoundingRegion& w) { w.transform(rotate90); }},
        {"translate", [](BoundingRegion& w) { w.translate(float2(1, 1)); }},
        {"makeEverywhere", [](BoundingRegion& w) { w.makeEverywhere(); }},
        {"outset", [](BoundingRegion& w) { w.outset(float2(1, 1)); }},
        {"inset", [](BoundingRegion& w) { w.inset(float2(1, 1)); }},
    };
    for (const CreatingOperation& op : operations) {
        // The result of the operation on a wrapper that allocation never failed.
        BoundingRegion expected;
        op.apply(expected);
        const std::string what = std::string("BoundingRegion::") + op.what;
        ZIRTest::sweepBoth(what.c_str(), [&](Source s, long k) {
            // Each k needs a new empty wrapper: once an operation has succeeded the region exists,
            // and creating it would no longer be tested.
            BoundingRegion w;
            const bool done = completesWithFailureAt(s, k, [&] { op.apply(w); });
            if (!done) { // as before: no region, "[]"
                EXPECT_EQ(convertString(w.toString()), "[]") << op.what << " " << k;
                op.apply(w); // the wrapper still works
            }
            // Both paths meet here: after a failure w holds the result of the retry, which must
            // equal that of an undisturbed run.
            EXPECT_TRUE(sameCorners(w.boundingRect(), expected.boundingRect())) << op.what << " " << k;
            // The outcome of the first attempt, not of the retry, which would hide the failure
            // from the sweep.
            return done;
        });
    }
}

// The rectangle operations that build a point list leave the rectangle as it was when that fails.
struct HullOperation {
    const char* what;
    std::function<void(BoundingRect&)> apply;
};

TEST_F(RegionSweep, RectangleOperationsThatBuildAPointList) {
    // The square R(0, 0, 10, 10) fits in this triangle, its corner (10, 10) lying on the long side
    // since 10 + 10 = 20. The vertex (20, 0) is outside the square, so contains(triangle) is
    // expected to be false.
    const Triangle triangle(float2(0, 0), float2(20, 0), float2(0, 20));
    // Covers the square's full width up to y = 5, so what is left after subtracting is bounded by
    // R(0, 5, 10, 10) and differs from the start value.
    const ClientBox box(R(-1, -1, 11, 5));
    const BoundingRegion wrapped(float2(-1, -1), float2(11, 5));
    const std::vector<HullOperation> operations = {
        {"convexHull", [](BoundingRect& r) { EXPECT_EQ(r.convexHull().size(), 4u); }},
        {"subtract(ClientBox)", [&](BoundingRect& r) { r.subtract(box); }},
        {"subtract(BoundingRegion)", [&](BoundingRect& r) { r.subtract(wrapped); }},
        {"dilate(triangle)", [&](BoundingRect& r) { r.dilate(triangle); }},
        {"dilate(BoundingRegion)", [&](BoundingRect& r) { r.dilate(wrapped); }},
        {"transform", [](BoundingRect& r) { r.transform(rotate90); }},
        {"transform (second pass)",
         [](BoundingRect& r) {
             r.makeEverywhere();
             r.transform(matrix(1, 0, 0, 0));
         }},
        {"include(triangle)", [&](BoundingRect& r) { r.include(triangle); }},
        {"intersect(triangle)", [&](BoundingRect& r) { r.intersect(triangle); }},
        {"contains(triangle)", [&](BoundingRect& r) { EXPECT_FALSE(r.contains(triangle)); }},
    };
    for (const HullOperation& op : operations) {
        BoundingRect expected = R(0, 0, 10, 10);
        op.apply(expected);
        const std::string what = std::string("BoundingRect::") + op.what;
        ZIRTest::sweepBoth(what.c_str(), [&](Source s, long k) {
            BoundingRect r = R(0, 0, 10, 10);
            const bool done = completesWithFailureAt(s, k, [&] { op.apply(r); });
            EXPECT_TRUE(sameCorners(r, done ? expected : R(0, 0, 10, 10))) << op.what << " " << k;
            return done;
        });
    }
}

TEST_F(RegionSweep, TextFormsAreWholeOrThrow) {
    const BoundingRect rect = R(0.125f, 0.25f, 1000.5f, 2000.75f); // longer than the short-string buffer
    const BoundingRegion region(float2(-123.5f, 0), float2(4567.25f, 89.125f));
    const IntegerRect pixels(int2(123456, -654321), size2(1000000, 2000000));
    struct Text {
        const char* what;
        std::function<String()> make;
    };
    const std::vector<Text> texts = {
        {"BoundingRect::toString", [&] { return rect.toString(); }},
        {"BoundingRegion::toString", [&] { return region.toString(); }},
        {"IntegerRect::toString", [&] { return pixels.toString(); }},
        {"operator<<(region)",
         [&] {
             // ZIRAllocator makes the stream's buffer allocate through the library, where the
             // hooks can fail it.
             std::basic_ostringstream<char, std::char_traits<char>, ZIRAllocator<char>> os;
             // Stream insertion catches exceptions from the buffer and sets badbit; with this mask
             // the exception is thrown on. Without it a failed allocation could end as a cut-off
             // text that looks like success.
             os.exceptions(std::ios::badbit);
             os << region;
             return os.str();
         }},
    };
    for (const Text& t : texts) {
        const String whole = t.make();
        ZIRTest::sweepBoth(t.what, [&](Source s, long k) {
            // Declared outside the body so that it can be read afterwards. After a failure nothing
            // is asked of it, as the exception has already reported the loss.
            String text;
            const bool done = completesWithFailureAt(s, k, [&] { text = t.make(); });
            if (done) {
                EXPECT_TRUE(text == whole) << t.what << " " << k << ": " << convertString(text);
            }
            return done;
        });
    }
}
