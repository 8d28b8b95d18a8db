// Every block the regions and the text forms take goes through the library's allocation entry, the operations
// that need none take none, and every block comes back, failures included.

#include "RegionTestSupport.h"
#include "support/CountingHooks.h"

#include <zir/core/math/region_2d/BoundingRect.h>
#include <zir/core/math/region_2d/BoundingRegion.h>
#include <zir/core/math/region_2d/IntegerRect.h>

#include <gtest/gtest.h>

#include <new>
#include <string>
#include <vector>

using namespace ZIR;
using namespace RegionTest;

namespace {

// Runs region operations inside allocation windows and compares the number of blocks taken and
// released with exact figures. A window counts from where it is opened, so objects whose own
// blocks should stay out of the figures are built before it. Where blocks are held for a while, an
// inner scope ends before outstanding() is read, so that the destructors have given them back. The
// counters returned by useCountingHooks() also record requests and make a chosen allocation fail,
// which the last two tests use.
const float2x2 rotate90 = matrix(0, -1, 1, 0);

// Every operation that takes a rectangle or a point, or nothing.
void exerciseWithRectangle(BoundingRegionBase& r, const BoundingRect& b) {
    // Writes to a volatile have to be carried out, which keeps the results of the queries in use.
    volatile bool sink = false;
    r.include(b);
    r.include(float2(3, -2));
    sink = r.contains(b);
    sink = r.contains(float2(1, 1));
    sink = r.isEmpty();
    r.intersect(b);
    r.subtract(b);
    r.dilate(b);
    r.erode(b);
    r.transform(rotate90);
    r.transform(float2x2(0.0f));
    r.translate(float2(1, 2));
    r.outset(float2(1, 1));
    r.inset(float2(0.5f, 0.5f));
    sink = r.representation() == BoundingRegionBase::eRepresentationRect;
    sink = r.boundingRect().isEmpty();
    r.makeEverywhere();
    // Transforms a rectangle with infinite corners, which the finite inputs do not reach.
    r.transform(float2x2());
    r.makeNowhere();
    (void)sink;
}

} // namespace

TEST(RegionAllocation, RectangleArgumentsAndPointsAllocateNothing) {
    // Built before the window opens. The list mixes finite, empty, unbounded and NaN corners with
    // R(1, 1, 1, 4), a segment that has no width but is not empty.
    const std::vector<BoundingRect> rects = {R(0, 0, 10, 10), nowhere(), everywhere(),  disjointEmpty(),
                                             nanMinX(),       allNaN(),  R(1, 1, 1, 4), R(0, -inf, inf, 0)};
    ZIRTest::AllocationWindow window;
    for (const BoundingRect& a : rects)
        for (const BoundingRect& b : rects) {
            BoundingRect r = a;
            exerciseWithRectangle(r, b);
            BoundingRect q = a;
            q.transform(matrix(1, 1, 0, 1));
            // The second comparison runs only when the first is false, so != is exercised for the
            // rectangles the shear changes.
            const bool equal = q == a || q != b;
            (void)equal;
            (void)a.area();
        }
    EXPECT_EQ(window.allocations(), 0);
}

TEST(RegionAllocation, AWrapperWithARegionForwardsWithoutAllocating) {
    ZIRTest::useCountingHooks(); // before the first allocation: a block must be released the way it was taken
    // Takes its block here, ahead of the window; the calls below must work on that same region.
    BoundingRegion w(float2(0, 0), float2(10, 10));
    const BoundingRegion other(float2(0, 0), float2(1, 1));
    ZIRTest::AllocationWindow window;
    BoundingRect b = R(2, 2, 3, 3);
    // The && chain runs to its end because each part is true: w spans 0 to 10, which holds both b
    // and (1, 1).
    volatile bool sink = w.contains(b) && w.contains(float2(1, 1)) && !w.isEmpty();
    w.include(b);
    w.intersect(b);
    // After the intersection w equals b, 2 to 3 on both axes, so this subtracts a rectangle from
    // its equal.
    w.subtract(b);
    w.dilate(b);
    w.erode(b);
    w.transform(rotate90);
    w.translate(float2(1, 1));
    w.inset(float2(1, 1));
    w.outset(float2(1, 1));
    w.makeEverywhere();
    sink = w.representation() == BoundingRegionBase::eRepresentationRect;
    sink = w.boundingRect().isEmpty();
    (void)sink;
    EXPECT_EQ(window.allocations(), 0);
    // Together with no allocations, this shows that the wrapper neither replaced nor dropped its
    // region along the way.
    EXPECT_EQ(window.deallocations(), 0);
}

TEST(RegionAllocation, OtherArgumentsBuildOneHullAndReleaseIt) {
    ZIRTest::useCountingHooks(); // before the first allocation: a block must be released the way it was taken
    // Spans the full width of the 0 to 10 rectangle and covers y up to 5, so subtracting it has a
    // whole strip to cut.
    const BoundingRegion wrapper(float2(-1, -1), float2(11, 5));
    const Triangle triangle(float2(0, 0), float2(4, 0), float2(0, 2));
    struct Case {
        const char* what;
        // The argument's type is the base class, so each lambda calls the form for any region and
        // not the BoundingRect overload. Without captures the lambdas convert to this plain
        // function pointer.
        void (*apply)(BoundingRect&, const BoundingRegionBase&);
        long allocations; // for a non-empty rectangle and argument
    };
    const std::vector<Case> rows = {
        {"include", [](BoundingRect& r, const BoundingRegionBase& b) { r.include(b); }, 1},
        {"contains", [](BoundingRect& r, const BoundingRegionBase& b) { (void)r.contains(b); }, 1},
        {"intersect", [](BoundingRect& r, const BoundingRegionBase& b) { r.intersect(b); }, 1},
        {"subtract", [](BoundingRect& r, const BoundingRegionBase& b) { r.subtract(b); }, 1},
        {"dilate", [](BoundingRect& r, const BoundingRegionBase& b) { r.dilate(b); }, 1},
    };
    for (const Case& row : rows) {
        // The casts give both pointers one type, which the braced list needs for its element type
        // to be deduced.
        for (const BoundingRegionBase* argument : {static_cast<const BoundingRegionBase*>(&wrapper),
                                                   static_cast<const BoundingRegionBase*>(&triangle)}) {
            if (argument == &triangle && std::string(row.what) == "subtract")
                continue; // not rectangular: nothing to cut, no hull needed
            // Fresh for each pair, because most of the operations change it and the expected count
            // holds for a non-empty rectangle.
            BoundingRect r = R(0, 0, 10, 10);
            ZIRTest::AllocationWindow window;
            row.apply(r, *argument);
            // The streamed toString() is evaluated only when the check fails, so its own
            // allocations do not enter a passing run.
            EXPECT_EQ(window.allocations(), row.allocations) << row.what << " " << argument->toString();
            EXPECT_EQ(window.outstanding(), 0) << row.what;
        }
    }
    ZIRTest::AllocationWindow window;
    BoundingRect r = R(0, 0, 10, 10);
    r.subtract(triangle);
    EXPECT_EQ(window.allocations(), 0);
    {
        // The list owns its block, so the inner scope has to close before the balance is read.
        const PointList hull = r.convexHull();
        EXPECT_EQ(window.allocations(), 1);
    }
    EXPECT_EQ(window.outstanding(), 0);
}

TEST(RegionAllocation, AnEmptyWrapperAndItsCopiesAllocateNothing) {
    ZIRTest::AllocationWindow window;
    BoundingRegion empty;
    BoundingRegion copy(empty);
    BoundingRegion assigned(float2(0, 0), float2(1, 1));
    const long afterConstruction = window.allocations();
    // Assigning an empty wrapper gives up the held rectangle and needs no new block.
    assigned = copy;
    EXPECT_EQ(window.deallocations(), 1); // the rectangle assigned held
    volatile bool sink = empty.isEmpty() && !empty.contains(float2(0, 0)) && !empty.contains(R(0, 0, 1, 1));
    sink = empty == copy;
    sink = empty.representation() == BoundingRegionBase::eRepresentationGeneric;
    sink = empty.boundingRect().isEmpty();
    (void)sink;
    empty.makeNowhere();
    EXPECT_EQ(window.allocations(), afterConstruction);
    EXPECT_EQ(afterConstruction, 1); // only the wrapper built from two corners
    // The three wrappers are still alive at this point, so a balance of 0 means that none of them
    // holds a block.
    EXPECT_EQ(window.outstanding(), 0);
}

TEST(RegionAllocation, EachCopyOfAWrapperWithARegionAllocatesOnce) {
    // Opened before the first wrapper, so each block in the running totals below is counted from
    // the start.
    ZIRTest::AllocationWindow window;
    {
        const BoundingRegion w(float2(0, 0), float2(1, 1));
        EXPECT_EQ(window.allocations(), 1);
        BoundingRegion copy(w);
        EXPECT_EQ(window.allocations(), 2);
        BoundingRegion target;
        target = w; // into an empty wrapper
        EXPECT_EQ(window.allocations(), 3);
        // The old region is released and a new one taken: allocations go from 3 to 4,
        // deallocations from 0 to 1.
        target = copy; // replacing a held region
        EXPECT_EQ(window.allocations(), 4);
        EXPECT_EQ(window.deallocations(), 1);
        BoundingRegion* clone = w.clone(); // the wrapper and its region
        EXPECT_EQ(window.allocations(), 6);
        // Returns two blocks, the clone's region and the clone itself, which takes deallocations
        // from 1 to 3.
        ZIR_DELETE(clone);
        EXPECT_EQ(window.deallocations(), 3);
        BoundingRegion grown;
        grown.include(float2(1, 1)); // creates the region
        grown.include(float2(2, 2)); // reuses it
        // One more than before for two include() calls. Of the 7 blocks 3 are back, and the other
        // 4 belong to w, copy, target and grown until the scope ends.
        EXPECT_EQ(window.allocations(), 7);
    }
    EXPECT_EQ(window.outstanding(), 0);
}

TEST(RegionAllocation, HeapObjectsComeFromTheLibraryEntries) {
    ZIRTest::Counters& c = ZIRTest::useCountingHooks();
    c.startRecording();
    BoundingRect* clone = R(0, 0, 1, 1).clone();
    BoundingRegion w(float2(0, 0), float2(1, 1));
    const PointList hull = w.convexHull();
    // Recording stops before the checks, so the log holds just the requests of the three
    // statements above, in their order.
    c.stopRecording();
    // The lines below index the log, so a wrong length has to end the test.
    ASSERT_EQ(c.allocLog.size(), 3u);
    EXPECT_EQ(c.allocLog[0].file, "src/core/math/region_2d/BoundingRect.cpp");
    EXPECT_EQ(c.allocLog[1].file, "src/core/math/region_2d/BoundingRegion.cpp");
    // The point list asks for its storage through the allocator template, so the request carries
    // the header's path and not that of a region source.
    EXPECT_EQ(c.allocLog[2].file, "include/zir/core/memory/ZIRAllocator.h");
    for (const ZIRTest::Request& request : c.allocLog)
        EXPECT_EQ(request.type, eMemoryTypeObject);
    // The clone belongs to the caller and was taken from the library's entry, so it goes back
    // through the matching macro; w and hull release theirs when they go out of scope.
    ZIR_DELETE(clone);
}

TEST(RegionAllocation, FailedAllocationsLeaveValidObjectsAndNoBlocks) {
    ZIRTest::Counters& c = ZIRTest::useCountingHooks();
    ZIRTest::AllocationWindow window;
    {
        BoundingRegion source(float2(0, 0), float2(1, 1));
        BoundingRegion target(float2(5, 5), float2(6, 6));

        // The argument picks which allocation from here on fails, 1 being the next. The failure
        // happens once: later calls succeed without resetting it.
        c.failAllocation(1);
        EXPECT_THROW(BoundingRegion copy(source), std::bad_alloc);

        c.failAllocation(1);
        EXPECT_THROW(target = source, std::bad_alloc);
        // The old corners survive only if the copy is made before the held region is released.
        EXPECT_TRUE(sameCorners(target.boundingRect(), C(5, 5, 6, 6)));
        EXPECT_TRUE(sameCorners(source.boundingRect(), C(0, 0, 1, 1)));

        // With k = 2 the wrapper's block is already taken when its region's fails, so clone() has
        // to return the first before the exception leaves.
        for (long k : {1, 2}) { // the wrapper's block, then its region's
            c.failAllocation(k);
            EXPECT_THROW(source.clone(), std::bad_alloc) << k;
        }

        c.failAllocation(1);
        EXPECT_THROW(BoundingRegion(float2(0, 0), float2(1, 1)), std::bad_alloc);

        BoundingRegion empty;
        c.failAllocation(1);
        EXPECT_THROW(empty.include(float2(1, 1)), std::bad_alloc);
        EXPECT_EQ(convertString(empty.toString()), "[]");
        // The same wrapper is used again after the failure, to show that it is still a working
        // empty region and not just one that prints as such.
        empty.include(float2(1, 1));
        EXPECT_TRUE(sameCorners(empty.boundingRect(), C(1, 1, 1, 1)));

        BoundingRect r = R(0, 0, 10, 10);
        c.failAllocation(1);
        EXPECT_THROW(r.include(Triangle(float2(0, 0), float2(20, 0), float2(0, 20))), std::bad_alloc);
        c.failAllocation(1);
        EXPECT_THROW(r.subtract(source), std::bad_alloc);
        c.failAllocation(1);
        EXPECT_THROW(r.dilate(source), std::bad_alloc);
        // Checked once for the three failures above: each operation must get its hull before it
        // changes a corner. A completed include() would have moved the maximum to 20.
        EXPECT_TRUE(sameCorners(r, C(0, 0, 10, 10)));

        const BoundingRect longText = R(0.125f, 0.25f, 1000.5f, 2000.75f); // beyond the short-string buffer
        c.failAllocation(1);
        EXPECT_THROW(longText.toString(), std::bad_alloc);
        c.failAllocation(0);
        EXPECT_EQ(convertString(longText.toString()), "0.125, 0.25   1000.5, 2000.75   ");
        const IntegerRect pixels(int2(123456, -654321), size2(1000000, 2000000));
        c.failAllocation(1);
        EXPECT_THROW(pixels.toString(), std::bad_alloc);
        EXPECT_EQ(convertString(pixels.toString()), "[o=(123456, -654321), s=(1000000, 2000000)]");
    }
    EXPECT_EQ(window.outstanding(), 0);
    // Looks at the blocks themselves, where the check above compares totals.
    EXPECT_TRUE(c.live.empty());
}
