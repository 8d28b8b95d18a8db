/*
 * Exercises BoundingRegion, a wrapper that either holds a region of its own or holds none and then
 * answers as nowhere. A mutation creates the rectangle when none is held and otherwise works on
 * the held one; makeNowhere drops it again. The tests tell the two empty states apart by text and
 * representation, since isEmpty is true for both. Later tests cover the wrapper as an argument of
 * a rectangle, copying and cloning with separate ownership, and equality, which treats both empty
 * states alike.
 */
#include "RegionTestSupport.h"

#include <zir/core/math/region_2d/BoundingRect.h>
#include <zir/core/math/region_2d/BoundingRegion.h>
#include <zir/core/math/region_2d/BoundingRegionBase.h>
#include <zir/core/memory/ZIRMemory.h>

#include <gtest/gtest.h>

#include <sstream>
#include <type_traits>
#include <vector>

using namespace ZIR;
using namespace RegionTest;

namespace {

// Crossed or NaN corners have to come in through include: the two-corner constructor puts its
// corners in order, so (2, 2) and (0, 0) become the rectangle from 0 to 2.
BoundingRegion holding(const BoundingRect& r) {
    BoundingRegion w;
    w.include(r); // into the fresh nowhere: the corners are copied as they are
    return w;
}

} // namespace

TEST(BoundingRegion, WithoutARegionItIsNowhere) {
    const BoundingRegion w;
    EXPECT_TRUE(w.isEmpty());
    EXPECT_FALSE(w.contains(float2(0, 0)));
    EXPECT_FALSE(w.contains(R(0, 0, 1, 1)));
    // An empty argument is not contained either, although a rectangle does contain an empty
    // wrapper. Containment alone would therefore make two empty wrappers unequal, and equality
    // needs a separate case for them.
    EXPECT_FALSE(w.contains(BoundingRegion()));
    EXPECT_EQ(convertString(w.toString()), "[]");
    EXPECT_TRUE(w.convexHull().empty());
    EXPECT_EQ(w.representation(), BoundingRegionBase::eRepresentationGeneric);
    EXPECT_TRUE(sameCorners(w.boundingRect(), kNowhere));
    std::ostringstream os;
    os << w;
    EXPECT_EQ(os.str(), "[]");
}

TEST(BoundingRegion, AroundARectangleItAnswersAsTheRectangle) {
    const BoundingRegion w(float2(2, 2), float2(0, 0));
    EXPECT_FALSE(w.isEmpty());
    EXPECT_EQ(convertString(w.toString()), "0, 0   2, 2   ");
    EXPECT_EQ(w.representation(), BoundingRegionBase::eRepresentationRect);
    EXPECT_TRUE(sameCorners(w.boundingRect(), C(0, 0, 2, 2)));
    EXPECT_EQ(w.convexHull(), R(0, 0, 2, 2).convexHull());
    // The edges belong to the region: x = 2 lies on the right edge and counts as inside, while the
    // rectangle reaching x = 3 below does not fit.
    EXPECT_TRUE(w.contains(float2(2, 1)));
    EXPECT_TRUE(w.contains(R(1, 1, 2, 2)));
    EXPECT_FALSE(w.contains(R(1, 1, 3, 2)));
}

// Representation and text show whether a rectangle is held: Generic and "[]" without one, Rect and
// corners or "Empty" with one.
TEST(BoundingRegion, FirstMutationCreatesARectangleAndMakeNowhereFreesIt) {
    BoundingRegion w;
    w.include(float2(1, 1));
    EXPECT_TRUE(sameCorners(w.boundingRect(), C(1, 1, 1, 1)));
    EXPECT_EQ(w.representation(), BoundingRegionBase::eRepresentationRect);
    w.makeNowhere();
    EXPECT_EQ(convertString(w.toString()), "[]");
    EXPECT_EQ(w.representation(), BoundingRegionBase::eRepresentationGeneric);

    w.makeEverywhere();
    EXPECT_TRUE(sameCorners(w.boundingRect(), kEverywhere));

    BoundingRegion i(float2(0, 0), float2(1, 1));
    // An empty argument resets the corners to the canonical nowhere, whereas intersecting two
    // disjoint rectangles leaves crossed corners behind.
    i.intersect(BoundingRegion());
    EXPECT_TRUE(i.isEmpty());
    EXPECT_EQ(convertString(i.toString()), "Empty"); // it still holds a (canonical nowhere) rectangle
    EXPECT_TRUE(sameCorners(i.boundingRect(), kNowhere));
}

// Each mutation on a fresh wrapper works on a new nowhere rectangle, exactly as on BoundingRect().
TEST(BoundingRegion, MutationsOfAnEmptyWrapperStartFromNowhere) {
    struct Case {
        const char* what;
        // Taking the base class lets the same function run on a plain rectangle and on a wrapper,
        // so the rectangle's result serves as the expected value.
        void (*apply)(BoundingRegionBase&);
    };
    const std::vector<Case> rows = {
        {"include a rectangle", [](BoundingRegionBase& r) { r.include(R(0, 0, 1, 2)); }},
        {"include a point", [](BoundingRegionBase& r) { r.include(float2(3, 4)); }},
        {"intersect", [](BoundingRegionBase& r) { r.intersect(R(0, 0, 1, 2)); }},
        {"subtract", [](BoundingRegionBase& r) { r.subtract(R(0, 0, 1, 2)); }},
        {"dilate", [](BoundingRegionBase& r) { r.dilate(R(0, 0, 1, 2)); }},
        {"erode by nowhere", [](BoundingRegionBase& r) { r.erode(nowhere()); }},
        {"transform", [](BoundingRegionBase& r) { r.transform(matrix(0, 1, 1, 0)); }},
        {"translate", [](BoundingRegionBase& r) { r.translate(float2(1, 1)); }},
        {"outset", [](BoundingRegionBase& r) { r.outset(float2(1, 1)); }},
        {"inset", [](BoundingRegionBase& r) { r.inset(float2(1, 1)); }},
    };
    for (const Case& row : rows) {
        BoundingRect expected;
        row.apply(expected);
        BoundingRegion w;
        row.apply(w);
        // The rectangle is created even when the operation leaves it empty, as intersecting
        // nowhere does, so the representation no longer reads Generic.
        EXPECT_EQ(w.representation(), BoundingRegionBase::eRepresentationRect) << row.what;
        EXPECT_TRUE(sameCorners(w.boundingRect(), expected)) << row.what;
    }
}

// Each step works on the result of the one before, so changing or moving a step changes all
// expected corners after it.
TEST(BoundingRegion, OperationsReachTheHeldRectangle) {
    BoundingRegion w(float2(0, 0), float2(10, 10));
    // The cut spans the full width, -1 to 11 against 0 to 10, and reaches y = 5, so what remains
    // is a single rectangle from y = 5 to 10.
    w.subtract(R(-1, -1, 11, 5));
    EXPECT_TRUE(sameCorners(w.boundingRect(), C(0, 5, 10, 10)));
    w.inset(float2(1, 1));
    EXPECT_TRUE(sameCorners(w.boundingRect(), C(1, 6, 9, 9)));
    // The two components act on their own axes: x goes from 1..9 to 0..10 and y from 6..9 to
    // 4..11.
    w.outset(float2(1, 2));
    EXPECT_TRUE(sameCorners(w.boundingRect(), C(0, 4, 10, 11)));
    // This matrix takes (x, y) to (-y, x). The y range 4..11 becomes x from -11 to -4, so the
    // minimum and maximum trade places and the corners must be put in order again.
    w.transform(matrix(0, -1, 1, 0));
    EXPECT_TRUE(sameCorners(w.boundingRect(), C(-11, 0, -4, 10)));
    w.translate(float2(11, 0));
    EXPECT_TRUE(sameCorners(w.boundingRect(), C(0, 0, 7, 10)));
    // Dilation adds the argument's corners to the held ones: the minimum stays at 0 + 0 and the
    // maximum becomes (7 + 1, 10 + 1). The erosion that follows takes the same amounts off again.
    w.dilate(BoundingRegion(float2(0, 0), float2(1, 1)));
    EXPECT_TRUE(sameCorners(w.boundingRect(), C(0, 0, 8, 11)));
    w.erode(R(0, 0, 1, 1));
    EXPECT_TRUE(sameCorners(w.boundingRect(), C(0, 0, 7, 10)));
    w.include(BoundingRegion(float2(-1, -1), float2(0, 0)));
    EXPECT_TRUE(sameCorners(w.boundingRect(), C(-1, -1, 7, 10)));
    w.intersect(BoundingRegion(float2(2, 2), float2(20, 20)));
    EXPECT_TRUE(sameCorners(w.boundingRect(), C(2, 2, 7, 10)));
}

// A wrapper is not a BoundingRect: as an argument it counts by its hull and its representation.
TEST(BoundingRegion, AsAnArgumentOfARectangle) {
    EXPECT_TRUE(R(0, 0, 1, 1).contains(BoundingRegion())); // empty hull
    EXPECT_FALSE(R(0, 0, 1, 1).contains(BoundingRect()));  // both corners tested
    EXPECT_TRUE(everywhere().contains(BoundingRect()));
    EXPECT_TRUE(R(0, 0, 2, 2).contains(BoundingRegion(float2(0, 0), float2(2, 2))));

    BoundingRect r = R(0, 0, 10, 10);
    r.subtract(BoundingRegion(float2(-1, -1), float2(11, 5))); // rectangular: cut
    EXPECT_TRUE(sameCorners(r, C(0, 5, 10, 10)));
    r.subtract(BoundingRegion()); // nothing to remove
    EXPECT_TRUE(sameCorners(r, C(0, 5, 10, 10)));

    BoundingRegion empty;
    empty.include(R(0, 0, 1, 1));
    // The larger minimum is 2 and the smaller maximum is 1, which leaves the minimum above the
    // maximum on both axes.
    empty.intersect(R(2, 2, 3, 3)); // holds crossed corners
    // An empty argument must be skipped, not merged corner by corner: its minimum y of 2 would
    // pull the minimum y of r down from 5.
    r.include(empty);
    EXPECT_TRUE(sameCorners(r, C(0, 5, 10, 10)));
    // Unlike include and subtract, which ignore an empty argument, dilating by one leaves nothing.
    r.dilate(BoundingRegion());
    EXPECT_TRUE(sameCorners(r, kNowhere));
}

TEST(BoundingRegion, ACopyOwnsItsOwnRegion) {
    BoundingRegion original(float2(0, 0), float2(1, 1));
    BoundingRegion copy(original);
    // Moving the copy must leave the original in place, which fails if the two share one
    // rectangle.
    copy.translate(float2(5, 5));
    EXPECT_TRUE(sameCorners(original.boundingRect(), C(0, 0, 1, 1)));
    EXPECT_TRUE(sameCorners(copy.boundingRect(), C(5, 5, 6, 6)));

    BoundingRegion assigned;
    assigned = original;
    original.makeNowhere();
    EXPECT_TRUE(sameCorners(assigned.boundingRect(), C(0, 0, 1, 1)));
    // Assigning from a wrapper without a region also drops the rectangle held so far, so the text
    // is "[]" and not "Empty".
    assigned = original;
    EXPECT_EQ(convertString(assigned.toString()), "[]");

    BoundingRegion self(float2(1, 2), float2(3, 4));
    const BoundingRegion& alias = self;
    // Self-assignment must keep the corners; releasing the held region before copying from the
    // source would lose them.
    self = alias;
    EXPECT_TRUE(sameCorners(self.boundingRect(), C(1, 2, 3, 4)));
}

TEST(BoundingRegion, CloneCopiesTheHeldRegion) {
    static_assert(std::is_same<decltype(BoundingRegion().clone()), BoundingRegion*>::value,
                  "covariant clone");
    const BoundingRegion w(float2(0, 0), float2(1, 2));
    // The call goes through the base class, so it shows that the virtual clone yields a whole
    // wrapper and not just the rectangle inside. The caller owns the result and releases it with
    // ZIR_DELETE.
    BoundingRegionBase* copy = static_cast<const BoundingRegionBase&>(w).clone();
    ASSERT_NE(dynamic_cast<BoundingRegion*>(copy), nullptr);
    EXPECT_TRUE(sameCorners(copy->boundingRect(), C(0, 0, 1, 2)));
    ZIR_DELETE(copy);

    BoundingRegion* empty = BoundingRegion().clone();
    EXPECT_EQ(convertString(empty->toString()), "[]");
    ZIR_DELETE(empty);
}

TEST(BoundingRegion, EqualityIsMutualContainmentOrBothEmpty) {
    struct Case {
        const char* what;
        BoundingRegion a, b;
        bool equal;
    };
    // Unequal pairs appear in both orders because containment can hold one way only: the 2 x 1
    // rectangle contains the unit square, but not the reverse. A NaN corner makes a region neither
    // empty nor contained in itself, so such a wrapper is unequal even to one with the same
    // corners.
    const std::vector<Case> rows = {
        {"two without a region", BoundingRegion(), BoundingRegion(), true},
        {"without a region and holding nowhere", BoundingRegion(), holding(nowhere()), true},
        {"without a region and holding crossed corners", BoundingRegion(), holding(disjointEmpty()), true},
        {"nowhere and crossed corners", holding(nowhere()), holding(disjointEmpty()), true},
        {"without a region and a square", BoundingRegion(), holding(R(0, 0, 1, 1)), false},
        {"a square and without a region", holding(R(0, 0, 1, 1)), BoundingRegion(), false},
        {"two equal squares", holding(R(0, 0, 1, 1)), holding(R(0, 0, 1, 1)), true},
        {"a square and a wider rectangle", holding(R(0, 0, 1, 1)), holding(R(0, 0, 2, 1)), false},
        {"a wider rectangle and a square", holding(R(0, 0, 2, 1)), holding(R(0, 0, 1, 1)), false},
        {"two everywheres", holding(everywhere()), holding(everywhere()), true},
        {"two points", holding(R(1, 1, 1, 1)), holding(R(1, 1, 1, 1)), true},
        {"NaN corners contain nothing", holding(nanMinX()), holding(nanMinX()), false},
    };
    for (const Case& row : rows) {
        EXPECT_EQ(row.a == row.b, row.equal) << row.what;
        EXPECT_EQ(row.a != row.b, !row.equal) << row.what;
    }
}

TEST(BoundingRegion, HoldsAnyCornersIncludedIntoIt) {
    const BoundingRegion w = holding(nanMinX());
    EXPECT_TRUE(sameCorners(w.boundingRect(), nanMinX()));
    // Emptiness means crossed corners, and a NaN corner does not count as crossed. The region is
    // thus not empty, although the equality test shows that it contains nothing.
    EXPECT_FALSE(w.isEmpty());
    EXPECT_TRUE(holding(disjointEmpty()).isEmpty());
}
