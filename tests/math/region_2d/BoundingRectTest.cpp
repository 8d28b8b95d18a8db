/*
 * Pins down the arithmetic and edge cases of BoundingRect: how it is built, queried, combined with
 * other regions, moved and printed. Most tests are tables of rows that copy a starting rectangle,
 * change the copy and compare its four raw corners with the expected ones. Corners are compared
 * instead of using == because a NaN corner is unequal to itself and because emptiness has more
 * than one form: the canonical nowhere runs from +inf to -inf, while an intersection can leave
 * finite crossed corners. The tests also separate arguments that are rectangles by dynamic type,
 * whose own corners count, from other regions, which are reached through their hull or bounding
 * rectangle.
 */
#include "RegionTestSupport.h"

#include <zir/core/exceptions/InternalException.h>
#include <zir/core/math/region_2d/BoundingRect.h>
#include <zir/core/math/region_2d/BoundingRegionBase.h>
#include <zir/core/memory/ZIRMemory.h>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <iomanip>
#include <sstream>
#include <string>
#include <type_traits>
#include <vector>

using namespace ZIR;
using namespace RegionTest;

namespace {

// One row of a table for an operation that changes its left operand: a is the starting value, b
// the argument, and expected holds the corners a copy of a must end up with. These are exact
// corners, so a row can tell one empty result from another or demand a NaN.
struct BinaryCase {
    const char* what;
    BoundingRect a;
    BoundingRect b;
    Corners expected;
};

using BinaryOperation = std::function<void(BoundingRect&, const BoundingRect&)>;

// The operation works on a fresh copy of row.a, so no row sees the result of the one before it. A
// mismatch is reported with the row's name and the loop goes on, so one run shows all the failing
// rows.
void runTable(const BinaryOperation& operation, const std::vector<BinaryCase>& rows) {
    for (const BinaryCase& row : rows) {
        BoundingRect r = row.a;
        operation(r, row.b);
        EXPECT_TRUE(sameCorners(r, row.expected)) << row.what;
    }
}

// A client type derived from BoundingRect: the dynamic type test takes it as a rectangle.
struct TaggedRect : BoundingRect {
    // Goes through the copy constructor, so crossed corners survive the wrapping. The two-corner
    // constructor would sort them, and (2, 2, 1, 1) would turn into the non-empty (1, 1, 2, 2).
    explicit TaggedRect(const BoundingRect& r) : BoundingRect(r) {}
};

} // namespace

// The two-corner constructor sorts each axis on its own and skips NaN: corners (NaN, 1) and (3, 2)
// give x from 3 to 3. If both x values are NaN, the x axis keeps its empty start of +inf to -inf,
// which makes the whole rectangle empty.
TEST(BoundingRect, ConstructionAndQueries) {
    struct Case {
        const char* what;
        BoundingRect r;
        Corners corners;
        bool empty;
        // Width and height are plain differences and may be negative or NaN, while area is 0 for
        // an empty rectangle. Corners (2, 2, 1, 1) give width 1 - 2 = -1 and height -1, yet the
        // area is 0 and not the product 1.
        float area, width, height;
        const char* text;
    };
    const std::vector<Case> rows = {
        {"default is nowhere", BoundingRect(), kNowhere, true, 0, -inf, -inf, "Empty"},
        {"corners in either order", R(5, 1, 2, 7), C(2, 1, 5, 7), false, 18, 3, 6, "2, 1   5, 7   "},
        {"a NaN coordinate of one corner is ignored", BoundingRect(float2(NaN, 1), float2(3, 2)),
         C(3, 1, 3, 2), false, 0, 0, 1, "3, 1   3, 2   "},
        {"NaN in the same coordinate of both leaves that axis empty",
         BoundingRect(float2(NaN, 1), float2(NaN, 2)), C(inf, 1, -inf, 2), true, 0, -inf, 1, "Empty"},
        {"a degenerate segment is not empty", R(1, 1, 1, 4), C(1, 1, 1, 4), false, 0, 0, 3, "1, 1   1, 4   "},
        {"a point", R(2, 3, 2, 3), C(2, 3, 2, 3), false, 0, 0, 0, "2, 3   2, 3   "},
        {"everywhere", everywhere(), kEverywhere, false, inf, inf, inf, "-inf, -inf   inf, inf   "},
        {"a half-plane", R(0, -inf, inf, inf), C(0, -inf, inf, inf), false, inf, inf, inf,
         "0, -inf   inf, inf   "},
        {"an empty rectangle left by intersect", disjointEmpty(), C(2, 2, 1, 1), true, 0, -1, -1, "Empty"},
        {"a NaN corner does not make a rectangle empty", nanMinX(), C(NaN, 0, 1, 1), false, 0, NaN, 1,
         "nan, 0   1, 1   "},
        {"six significant digits", R(0, 0, 10.5f, 20), C(0, 0, 10.5f, 20), false, 210, 10.5f, 20,
         "0, 0   10.5, 20   "},
        {"rounded to six digits", R(1.0f / 3, 0, 1234567, 1), C(1.0f / 3, 0, 1234567, 1), false,
         1234567.0f - 1.0f / 3, 1234567.0f - 1.0f / 3, 1, "0.333333, 0   1.23457e+06, 1   "},
    };
    for (const Case& row : rows) {
        SCOPED_TRACE(row.what);
        EXPECT_TRUE(sameCorners(row.r, row.corners));
        EXPECT_EQ(row.r.isEmpty(), row.empty);
        EXPECT_EQ(row.r.area(), row.area);
        // Width and height need a comparison that accepts NaN, since the row with a NaN corner
        // expects a NaN width and EXPECT_EQ would fail on it. The area of that same row is 0, so
        // plain equality is enough above.
        EXPECT_TRUE(same(row.r.width(), row.width)) << row.r.width();
        EXPECT_TRUE(same(row.r.height(), row.height)) << row.r.height();
        // The sign of a NaN is the platform's: compare without it.
        std::string text = convertString(row.r.toString());
        // Looking at the start of the text is enough, because the one row that prints a NaN has it
        // as its first coordinate: "-nan, 0   1, 1   " loses one character and matches.
        if (text.compare(0, 4, "-nan") == 0)
            text.erase(0, 1);
        EXPECT_EQ(text, row.text);
        EXPECT_EQ(row.r.representation(), BoundingRegionBase::eRepresentationRect);
        // The bounding rectangle of a rectangle keeps the corners as they are, even crossed or NaN
        // ones. It does not turn an empty rectangle into the canonical nowhere.
        EXPECT_TRUE(sameCorners(row.r.boundingRect(), row.corners));
    }
}

// The order of the points is part of the contract: the minimum corner first, then along x, so (2,
// 1), (5, 1), (5, 7), (2, 7). An empty rectangle has no points at all, which is what makes
// hull-based operations treat an empty region as nothing.
TEST(BoundingRect, ConvexHullListsTheFourCornersOfANonEmptyRectangle) {
    EXPECT_TRUE(BoundingRect().convexHull().empty());
    EXPECT_TRUE(disjointEmpty().convexHull().empty());
    EXPECT_EQ(R(5, 1, 2, 7).convexHull(),
              (PointList{float2(2, 1), float2(5, 1), float2(5, 7), float2(2, 7)}));
    // A degenerate rectangle still lists four points. Coinciding corners are repeated and not
    // merged, so the count does not depend on the shape.
    EXPECT_EQ(R(1, 1, 1, 4).convexHull(),
              (PointList{float2(1, 1), float2(1, 1), float2(1, 4), float2(1, 4)}));
    EXPECT_EQ(everywhere().convexHull(),
              (PointList{float2(-inf, -inf), float2(inf, -inf), float2(inf, inf), float2(-inf, inf)}));
}

// Equality looks at coordinates, not at the set of points covered. Zeros of either sign are equal,
// two empty rectangles with different corners are not, and a rectangle with a NaN corner differs
// even from itself.
TEST(BoundingRect, EqualityComparesCornersByIeeeRules) {
    EXPECT_TRUE(BoundingRect() == BoundingRect());
    EXPECT_FALSE(BoundingRect() != BoundingRect());
    EXPECT_TRUE(R(0, 0, 1, 1) == R(-0.0f, -0.0f, 1, 1));
    EXPECT_TRUE(R(0, 0, 1, 1) != R(0, 0, 1, 2));
    EXPECT_FALSE(disjointEmpty() == BoundingRect()); // both empty, different corners
    const BoundingRect n = nanMinX();
    EXPECT_FALSE(n == n);
    EXPECT_TRUE(n != n);
}

TEST(BoundingRect, MakeNowhereAndMakeEverywhereReplaceAnyCorners) {
    for (const BoundingRect& start : {R(0, 0, 1, 1), disjointEmpty(), allNaN(), everywhere(), nowhere()}) {
        BoundingRect r = start;
        r.makeNowhere();
        EXPECT_TRUE(sameCorners(r, kNowhere));
        // Restores the original corners; without this, makeEverywhere would be tried from nowhere
        // in every round instead of from the listed starts.
        r = start;
        r.makeEverywhere();
        EXPECT_TRUE(sameCorners(r, kEverywhere));
    }
    EXPECT_TRUE(sameCorners(BoundingRect::infinitePlane(), kEverywhere));
}

TEST(BoundingRect, CloneIsAnOwnedCopyOfTheSameType) {
    static_assert(std::is_same<decltype(BoundingRect().clone()), BoundingRect*>::value, "covariant clone");
    // The NaN corner shows that the clone copies the members. Rebuilding it from its two corners,
    // (NaN, 0) and (1, 1), would drop the NaN and give a minimum x of 1.
    const BoundingRect r = nanMinX();
    const BoundingRegionBase& base = r;
    BoundingRegionBase* copy = base.clone();
    // A fatal assertion, because the next line dereferences the result of the same cast.
    ASSERT_NE(dynamic_cast<BoundingRect*>(copy), nullptr);
    EXPECT_TRUE(sameCorners(*dynamic_cast<BoundingRect*>(copy), r));
    ZIR_DELETE(copy);
}

// Borders belong to the rectangle, infinite ones included, so everywhere holds (inf, -inf). A NaN
// in the point or in a corner makes a comparison false and so the answer too. Empty rectangles
// need no special case: for corners (2, 2, 1, 1) the point 1.5 is already below the minimum 2.
TEST(BoundingRect, ContainsAPoint) {
    struct Case {
        BoundingRect r;
        float2 p;
        bool expected;
    };
    const std::vector<Case> rows = {
        {R(0, 0, 10, 10), float2(5, 5), true},        {R(0, 0, 10, 10), float2(0, 10), true}, // border
        {R(0, 0, 10, 10), float2(10.001f, 5), false}, {R(0, 0, 10, 10), float2(NaN, 5), false},
        {R(0, 0, 10, 10), float2(5, NaN), false},     {R(1, 1, 1, 4), float2(1, 2), true},
        {R(1, 1, 1, 4), float2(1.5f, 2), false},      {nowhere(), float2(0, 0), false},
        {nowhere(), float2(inf, -inf), false},        {everywhere(), float2(inf, -inf), true},
        {everywhere(), float2(NaN, 0), false},        {nanMinX(), float2(0.5f, 0.5f), false},
        {disjointEmpty(), float2(1.5f, 1.5f), false}, {R(0, -inf, inf, 0), float2(1e30f, -1e30f), true},
    };
    for (const Case& row : rows)
        EXPECT_EQ(row.r.contains(row.p), row.expected) << show(row.r) << " point " << row.p;
}

// The answer comes from testing the two corners as points, so an empty argument is not contained
// automatically. Nowhere has the corners (inf, inf) and (-inf, -inf), which only an outer
// rectangle reaching infinity on all sides accepts. The crossed corners (2, 2) and (1, 1) both lie
// within 0 to 10, so that empty rectangle counts as contained.
TEST(BoundingRect, ContainsARectangleWhenItContainsBothCorners) {
    struct Case {
        const char* what;
        BoundingRect outer, inner;
        bool expected;
    };
    const std::vector<Case> rows = {
        {"inside", R(0, 0, 10, 10), R(2, 2, 3, 3), true},
        {"itself", R(0, 0, 10, 10), R(0, 0, 10, 10), true},
        {"sharing a border", R(0, 0, 10, 10), R(0, 0, 10, 5), true},
        {"sticking out", R(0, 0, 10, 10), R(5, 5, 11, 6), false},
        {"a degenerate segment in a degenerate segment", R(1, 1, 1, 4), R(1, 2, 1, 3), true},
        {"nowhere in a finite rectangle", R(0, 0, 10, 10), nowhere(), false},
        {"nowhere in a half-plane", R(-inf, -inf, inf, 0), nowhere(), false},
        {"nowhere in everywhere", everywhere(), nowhere(), true},
        {"nowhere in nowhere", nowhere(), nowhere(), false},
        {"everywhere in everywhere", everywhere(), everywhere(), true},
        {"everywhere in a half-plane", R(-inf, -inf, inf, 10), everywhere(), false},
        {"an empty rectangle whose corners lie inside", R(0, 0, 10, 10), disjointEmpty(), true},
        {"a NaN-cornered rectangle is in nothing", everywhere(), nanMinX(), false},
        {"a NaN-cornered rectangle holds nothing", nanMinX(), R(0.5f, 0.5f, 0.5f, 0.5f), false},
    };
    for (const Case& row : rows)
        EXPECT_EQ(row.outer.contains(row.inner), row.expected) << row.what;
}

// For a region of another kind, all hull points must lie inside, borders included. The second
// triangle fails because its point (11, 1) is beyond x = 10.
TEST(BoundingRect, ContainsAnotherRegionWhenItContainsItsHull) {
    EXPECT_TRUE(R(0, 0, 10, 10).contains(Triangle(float2(1, 1), float2(9, 1), float2(1, 9))));
    EXPECT_FALSE(R(0, 0, 10, 10).contains(Triangle(float2(1, 1), float2(11, 1), float2(1, 9))));
    EXPECT_TRUE(R(0, 0, 10, 10).contains(ClientBox(R(0, 0, 10, 10))));
    // An empty region of another kind has an empty hull, which every rectangle contains.
    EXPECT_TRUE(nowhere().contains(ClientBox(nowhere())));
}

// The result is the smallest rectangle around both, but an empty receiver is replaced instead of
// merged. Merging (5, 5, 6, 6) into the crossed (2, 2, 1, 1) by minimum and maximum would give (2,
// 2, 6, 6), stretching the result to a point that was never covered. Replacement copies the
// argument's corners unchanged, which is why a NaN survives there and is ignored in a real merge.
TEST(BoundingRect, IncludeARegion) {
    runTable(
        [](BoundingRect& r, const BoundingRect& b) { r.include(b); },
        {
            {"a finite rectangle into nowhere", nowhere(), R(0, 0, 2, 3), C(0, 0, 2, 3)},
            {"nowhere into a finite rectangle", R(0, 0, 2, 3), nowhere(), C(0, 0, 2, 3)},
            {"an empty rectangle into a finite one", R(0, 0, 2, 3), disjointEmpty(), C(0, 0, 2, 3)},
            {"a finite rectangle replaces an empty one", disjointEmpty(), R(5, 5, 6, 6), C(5, 5, 6, 6)},
            {"an empty rectangle copies its corners into nowhere", nowhere(), disjointEmpty(), C(2, 2, 1, 1)},
            {"disjoint rectangles give their bounding rectangle", R(0, 0, 1, 1), R(3, -2, 4, 0.5f),
             C(0, -2, 4, 1)},
            {"everywhere swallows a rectangle", everywhere(), R(0, 0, 1, 1), kEverywhere},
            {"a half-infinite segment", R(0, 0, 1, 1), R(-inf, 0, 0, 0), C(-inf, 0, 1, 1)},
            {"a point far away", R(0, 0, 1, 1), R(5, 5, 5, 5), C(0, 0, 5, 5)},
            {"a NaN coordinate of the argument is ignored", R(0, 0, 2, 2), nanMinX(), C(0, 0, 2, 2)},
            {"NaN corners are copied into nowhere", nowhere(), nanMinX(), C(NaN, 0, 1, 1)},
        });
}

// Each hull point widens the rectangle. Starting from (1, 1, 5, 5), the triangle lowers both
// minimums to 0, while its largest values, 4 and 2, leave the maximums at 5.
TEST(BoundingRect, IncludeTakesARegionOfAnotherKindByItsHull) {
    const Triangle t(float2(0, 0), float2(4, 0), float2(0, 2));
    BoundingRect r;
    r.include(t);
    EXPECT_TRUE(sameCorners(r, C(0, 0, 4, 2)));
    r = R(1, 1, 5, 5);
    r.include(t);
    EXPECT_TRUE(sameCorners(r, C(0, 0, 5, 5)));
    // Into an empty rectangle an empty region of another kind gives the canonical nowhere.
    r = disjointEmpty();
    r.include(ClientBox(disjointEmpty()));
    EXPECT_TRUE(sameCorners(r, kNowhere));
}

// The same corners are wrapped in two types to show that the type picks the path.
// TaggedRect(nowhere()) is refused because (inf, inf) is outside 0 to 1; the ClientBox has an
// empty hull, so there is no point that could fail.
TEST(BoundingRect, DynamicTypeTestTakesDerivedRectanglesAsRectangles) {
    // A rectangle argument keeps its own corners; the hull path would give the canonical nowhere.
    BoundingRect r;
    r.include(TaggedRect(disjointEmpty()));
    EXPECT_TRUE(sameCorners(r, C(2, 2, 1, 1)));
    // Both corners of a rectangle argument are tested; the hull path would find an empty hull.
    EXPECT_FALSE(R(0, 0, 1, 1).contains(TaggedRect(nowhere())));
    EXPECT_TRUE(R(0, 0, 1, 1).contains(ClientBox(nowhere())));
}

// The steps build on one another, and each coordinate is handled separately. The NaN x of (NaN, 5)
// leaves the x range at 1 to 1, while its y still raises the maximum from 2 to 5.
TEST(BoundingRect, IncludeAPoint) {
    BoundingRect r;
    r.include(float2(1, 2));
    EXPECT_TRUE(sameCorners(r, C(1, 2, 1, 2)));
    r.include(float2(NaN, 5));
    EXPECT_TRUE(sameCorners(r, C(1, 2, 1, 5)));
    r.include(float2(-inf, 0));
    EXPECT_TRUE(sameCorners(r, C(-inf, 0, 1, 5)));
    r = everywhere();
    r.include(float2(3, 3));
    EXPECT_TRUE(sameCorners(r, kEverywhere));
}

// Takes the larger minimum and the smaller maximum on each axis, so 0 to 4 with 2 to 6 gives 2 to
// 4. Disjoint inputs are left crossed: 0 to 1 with 2 to 3 gives minimum 2 and maximum 1. The
// operands are not interchangeable when empty: an empty argument gives the canonical nowhere,
// while an empty receiver can keep its finite crossed corners.
TEST(BoundingRect, Intersect) {
    runTable(
        [](BoundingRect& r, const BoundingRect& b) { r.intersect(b); },
        {
            {"with nowhere gives nowhere", R(0, 0, 1, 1), nowhere(), kNowhere},
            {"everywhere with nowhere gives nowhere", everywhere(), nowhere(), kNowhere},
            {"with an empty rectangle gives the canonical nowhere", R(0, 0, 1, 1), disjointEmpty(), kNowhere},
            {"nowhere with a rectangle stays nowhere", nowhere(), R(0, 0, 1, 1), kNowhere},
            {"an empty rectangle keeps its corners", disjointEmpty(), R(0, 0, 5, 5), C(2, 2, 1, 1)},
            {"disjoint rectangles leave crossed corners", R(0, 0, 1, 1), R(2, 2, 3, 3), C(2, 2, 1, 1)},
            {"overlapping rectangles", R(0, 0, 4, 4), R(2, -1, 6, 3), C(2, 0, 4, 3)},
            {"everywhere with a rectangle", everywhere(), R(1, 2, 3, 4), C(1, 2, 3, 4)},
            {"a rectangle with everywhere", R(1, 2, 3, 4), everywhere(), C(1, 2, 3, 4)},
            {"two half-planes give a quadrant", R(0, -inf, inf, inf), R(-inf, 0, inf, inf),
             C(0, 0, inf, inf)},
            {"touching rectangles leave the shared edge", R(0, 0, 1, 1), R(1, 0, 2, 1), C(1, 0, 1, 1)},
            {"a NaN coordinate of the argument is ignored", R(0, 0, 4, 4), nanMinX(), C(0, 0, 1, 1)},
        });
    // The rows above expect two different empty results. These checks confirm that the crossed
    // fixture really is empty and really is distinct from nowhere, without which the rows would
    // not tell the cases apart.
    EXPECT_TRUE(disjointEmpty().isEmpty());
    EXPECT_TRUE(disjointEmpty() != nowhere());
}

// The triangle's bounding rectangle is (5, 5, 20, 20), and clipping it to the receiver gives (5,
// 5, 10, 10). An empty region then leads to nowhere, as an empty rectangle argument does.
TEST(BoundingRect, IntersectTakesARegionOfAnotherKindByItsBoundingRectangle) {
    BoundingRect r = R(0, 0, 10, 10);
    r.intersect(Triangle(float2(5, 5), float2(20, 5), float2(5, 20)));
    EXPECT_TRUE(sameCorners(r, C(5, 5, 10, 10)));
    r.intersect(ClientBox(nowhere()));
    EXPECT_TRUE(sameCorners(r, kNowhere));
}

// An edge moves only if the argument spans the other axis completely and covers that edge. The
// strip (-1, -1, 11, 5) spans x from 0 to 10 and covers the lower edge, so the minimum y becomes
// 5. A hole, a notch or a middle band would leave something that is not one rectangle, so the
// receiver stays whole and the result may be larger than the true difference. A full cover moves
// both edges of an axis past each other, giving 11 to -1.
TEST(BoundingRect, SubtractCutsOnlyWhereOneRectangleRemains) {
    const BoundingRect a = R(0, 0, 10, 10);
    runTable(
        [](BoundingRect& r, const BoundingRect& b) { r.subtract(b); },
        {
            {"a strip over the lower edge", a, R(-1, -1, 11, 5), C(0, 5, 10, 10)},
            {"a strip over the upper edge", a, R(-1, 7, 11, 11), C(0, 0, 10, 7)},
            {"a strip over the left edge", a, R(-1, -1, 3, 11), C(3, 0, 10, 10)},
            {"a strip over the right edge", a, R(8, -1, 11, 11), C(0, 0, 8, 10)},
            {"a strip flush with both sides", a, R(0, 0, 10, 4), C(0, 4, 10, 10)},
            {"a hole inside cuts nothing", a, R(2, 2, 3, 3), C(0, 0, 10, 10)},
            {"a notch at a corner cuts nothing", a, R(-1, -1, 5, 5), C(0, 0, 10, 10)},
            {"a band through the middle cuts nothing", a, R(-1, 4, 11, 6), C(0, 0, 10, 10)},
            {"a strip that only touches the lower edge cuts nothing", a, R(-1, -5, 11, 0), C(0, 0, 10, 10)},
            {"a degenerate line across cuts nothing", a, R(-1, 5, 11, 5), C(0, 0, 10, 10)},
            {"a cover leaves the cover's corners crossed", a, R(-1, -1, 11, 11), C(11, 11, -1, -1)},
            {"itself leaves its corners crossed", a, a, C(10, 10, 0, 0)},
            {"the vertical pass sees what the horizontal pass left", R(0, 5, 10, 5), R(-1, 0, 11, 6),
             C(11, 6, -1, 0)},
            {"nowhere cuts nothing", a, nowhere(), C(0, 0, 10, 10)},
            {"an empty rectangle cuts nothing", a, disjointEmpty(), C(0, 0, 10, 10)},
            {"everywhere leaves nowhere", a, everywhere(), kNowhere},
            {"a lower half-plane leaves the upper half-plane of everywhere", everywhere(),
             R(-inf, -inf, inf, 0), C(-inf, 0, inf, inf)},
            {"a finite rectangle cuts nothing out of everywhere", everywhere(), a, kEverywhere},
            {"nothing is cut out of nowhere", nowhere(), a, kNowhere},
            {"a NaN-cornered rectangle cuts by its hull", a, nanMinX(), C(0, 0, 10, 10)},
        });
    BoundingRect r = a;
    r.subtract(R(-1, -1, 11, 11));
    EXPECT_TRUE(r.isEmpty());
}

// The bounding rectangle of a triangle is larger than the triangle: cutting it away would remove
// points of the rectangle that the triangle does not hold.
TEST(BoundingRect, SubtractLeavesTheRectangleWholeForARegionThatIsNotRectangular) {
    // The long side runs from (11, -1) to (-1, 6). At x = 9 it is at y of about 0.17, so (9, 3)
    // lies beyond it although it is well within the bounding rectangle.
    const Triangle t(float2(-1, -1), float2(11, -1), float2(-1, 6));
    ASSERT_TRUE(sameCorners(t.boundingRect(), C(-1, -1, 11, 6))); // would cut [0, 10] x [0, 6]
    const float2 outsideTriangle(9, 3);
    // Together with the corner check above, this is a precondition of the test: the point must be
    // one that a cut by the bounding rectangle would wrongly remove. If either fails, the
    // expectations below prove nothing, so the test stops here.
    ASSERT_FALSE(t.contains(outsideTriangle));
    BoundingRect r = R(0, 0, 10, 10);
    r.subtract(t);
    EXPECT_TRUE(sameCorners(r, C(0, 0, 10, 10)));
    EXPECT_TRUE(r.contains(outsideTriangle));
}

// Being rectangular decides whether a cut is made, not being a BoundingRect: the ClientBox strip
// cuts just as the same strip does in the table, and an empty one changes nothing.
TEST(BoundingRect, SubtractCutsARectangularRegionOfAnotherKind) {
    BoundingRect r = R(0, 0, 10, 10);
    r.subtract(ClientBox(R(-1, -1, 11, 5)));
    EXPECT_TRUE(sameCorners(r, C(0, 5, 10, 10)));
    r.subtract(ClientBox(nowhere()));
    EXPECT_TRUE(sameCorners(r, C(0, 5, 10, 10)));
}

// Adds minimum to minimum and maximum to maximum: 0 to 10 by -1 to 1 gives -1 to 11. An empty
// operand has to be handled apart from the sum, since everywhere plus nowhere would add opposite
// infinities and give NaN instead of nowhere. A NaN-cornered argument is first reduced to its
// hull, so (NaN, 0, 1, 1) acts as (1, 0, 1, 1).
TEST(BoundingRect, DilateAddsTheArgumentsBoundingRectangle) {
    runTable([](BoundingRect& r, const BoundingRect& b) { r.dilate(b); },
             {
                 {"by nowhere gives nowhere", R(0, 0, 1, 1), nowhere(), kNowhere},
                 {"everywhere by nowhere gives nowhere", everywhere(), nowhere(), kNowhere},
                 {"by an empty rectangle gives nowhere", R(0, 0, 1, 1), disjointEmpty(), kNowhere},
                 {"nowhere by a finite rectangle stays nowhere", nowhere(), R(-1, -1, 1, 1), kNowhere},
                 {"by a point translates", R(0, 0, 1, 1), R(2, 3, 2, 3), C(2, 3, 3, 4)},
                 {"by a box grows each side", R(0, 0, 10, 10), R(-1, -2, 1, 2), C(-1, -2, 11, 12)},
                 {"by everywhere gives everywhere", R(0, 0, 1, 1), everywhere(), kEverywhere},
                 {"everywhere by a box stays everywhere", everywhere(), R(-1, -1, 1, 1), kEverywhere},
                 {"opposite infinities give NaN", R(-inf, 0, 0, 1), R(inf, 0, inf, 0), C(NaN, 0, inf, 1)},
                 {"a NaN-cornered argument counts by its hull", R(0, 0, 1, 1), nanMinX(), C(1, 0, 2, 2)},
             });
    BoundingRect r = R(0, 0, 1, 1);
    r.dilate(Triangle(float2(0, 0), float2(4, 0), float2(0, 2)));
    EXPECT_TRUE(sameCorners(r, C(0, 0, 5, 3)));
}

// Subtracts minimum from minimum and maximum from maximum: 0 to 10 by -1 to 1 gives 1 to 9. An
// empty argument gives everywhere whatever the receiver holds, even NaN or nowhere. Unlike dilate,
// the argument's own corners are used, so its NaN reaches the result. A box larger than the
// receiver leaves it crossed: 0 + 2 = 2 and 2 - 2 = 0.
TEST(BoundingRect, Erode) {
    runTable([](BoundingRect& r, const BoundingRect& b) { r.erode(b); },
             {
                 {"by nowhere gives everywhere", R(0, 0, 1, 1), nowhere(), kEverywhere},
                 {"nowhere by nowhere gives everywhere", nowhere(), nowhere(), kEverywhere},
                 {"by an empty rectangle gives everywhere", R(0, 0, 1, 1), disjointEmpty(), kEverywhere},
                 {"a NaN-cornered rectangle by nowhere gives everywhere", allNaN(), nowhere(), kEverywhere},
                 {"a finite rectangle by everywhere gives nowhere", R(0, 0, 1, 1), everywhere(), kNowhere},
                 {"everywhere by everywhere gives NaN", everywhere(), everywhere(), C(NaN, NaN, NaN, NaN)},
                 {"by a box shrinks each side", R(0, 0, 10, 10), R(-1, -2, 1, 2), C(1, 2, 9, 8)},
                 {"by a point translates back", R(2, 3, 3, 4), R(2, 3, 2, 3), C(0, 0, 1, 1)},
                 {"too large a box crosses the corners", R(0, 0, 2, 2), R(-2, -2, 2, 2), C(2, 2, 0, 0)},
                 {"nowhere by a box stays nowhere", nowhere(), R(-1, -1, 1, 1), kNowhere},
                 {"everywhere by a box stays everywhere", everywhere(), R(-1, -1, 1, 1), kEverywhere},
                 {"by a NaN-cornered box", R(0, 0, 10, 10), nanMinX(), C(NaN, 0, 9, 9)},
             });
}

// The vector is a half-size: (1, 2) stands for the box (-1, -2, 1, 2), so each side moves by the
// full component and the width changes by twice as much.
TEST(BoundingRect, InsetAndOutsetUseTheBoxOfTheVector) {
    BoundingRect r = R(0, 0, 10, 10);
    r.outset(float2(1, 2));
    EXPECT_TRUE(sameCorners(r, C(-1, -2, 11, 12)));
    r = R(0, 0, 10, 10);
    r.inset(float2(1, 2));
    EXPECT_TRUE(sameCorners(r, C(1, 2, 9, 8)));
    r.inset(float2(0, 0));
    EXPECT_TRUE(sameCorners(r, C(1, 2, 9, 8)));
    // Continues from (1, 2, 9, 8): x becomes 1 + 5 = 6 to 9 - 5 = 4. An inset that is too large is
    // accepted and leaves an empty rectangle.
    r.inset(float2(5, 0));
    EXPECT_TRUE(r.isEmpty());

    r = nowhere();
    r.outset(float2(1, 1));
    EXPECT_TRUE(sameCorners(r, kNowhere));
    r.inset(float2(1, 1));
    EXPECT_TRUE(sameCorners(r, kNowhere));
}

// The argument is checked before any corner is changed, so the rectangle is still intact after the
// exception. The conditions ask for >= 0, which is false for NaN, so NaN is refused along with
// negative values.
TEST(BoundingRect, InsetAndOutsetRefuseNegativeAndNaNComponents) {
    struct Case {
        bool inset;
        float2 v;
        const char* message;
    };
    // The exception carries the text of the failed condition, and EXPECT_STREQ compares it
    // character by character. Rewording a condition or renaming its parameter means changing these
    // strings too.
    const char* insetText = "vInset.x >= 0.f && vInset.y >= 0.f";
    const char* outsetText = "vOutset.x >= 0.f && vOutset.y >= 0.f";
    const std::vector<Case> rows = {
        {true, float2(-1, 0), insetText},    {true, float2(0, -0.5f), insetText},
        {true, float2(NaN, 1), insetText},   {false, float2(-1, 0), outsetText},
        {false, float2(1, NaN), outsetText}, {false, float2(-inf, 0), outsetText},
    };
    for (const Case& row : rows) {
        BoundingRect r = R(0, 0, 10, 10);
        try {
            if (row.inset)
                r.inset(row.v);
            else
                r.outset(row.v);
            ADD_FAILURE() << "no exception for " << row.v;
        } catch (const InternalException& e) {
            EXPECT_STREQ(e.message(), row.message);
        }
        EXPECT_TRUE(sameCorners(r, C(0, 0, 10, 10)));
    }
}

// The four corners are mapped and the result is the rectangle around their images. Infinite
// corners need care because infinity times a zero matrix entry is NaN, as is the sum of opposite
// infinities. The rows require such terms not to spoil the result: a second pass counts NaN as 0,
// so everywhere under the zero matrix ends at the origin.
TEST(BoundingRect, TransformBoundsTheImageOfTheCorners) {
    struct Case {
        const char* what;
        BoundingRect r;
        float2x2 m;
        Corners expected;
    };
    // Rows below rely on the default constructor giving the identity matrix.
    const float2x2 identity;
    // The entries are given row by row, so (x, y) goes to (-y, x). The corner (2, 1) lands on (-1,
    // 2), which gives the expected bounds (-1, 0, 0, 2).
    const float2x2 rotate90 = matrix(0, -1, 1, 0);
    const std::vector<Case> rows = {
        {"everywhere by the identity: the second pass keeps everywhere", everywhere(), identity, kEverywhere},
        {"everywhere by the zero matrix: the origin", everywhere(), float2x2(0.0f), C(0, 0, 0, 0)},
        {"a quarter turn", R(0, 0, 2, 1), rotate90, C(-1, 0, 0, 2)},
        {"nowhere stays nowhere", nowhere(), rotate90, kNowhere},
        {"an empty rectangle becomes nowhere", disjointEmpty(), identity, kNowhere},
        {"a half-infinite strip by the identity", R(0, 0, inf, 1), identity, C(0, 0, inf, 1)},
        {"a half-infinite strip turned", R(0, 0, inf, 1), rotate90, C(-1, 0, 0, inf)},
        {"opposite infinities in a shear of everywhere", everywhere(), matrix(1, 1, 0, 1), kEverywhere},
        {"a quadrant sheared the other way", R(0, 0, inf, inf), matrix(2, -1, 0, 1), C(-inf, 0, inf, inf)},
        {"a full-width strip flattened onto the y axis", R(-inf, 0, inf, 1), matrix(0, 0, 0, 1),
         C(0, 0, 0, 1)},
        {"scaled and mirrored", R(1, 1, 2, 3), matrix(2, 0, 0, -1), C(2, -3, 4, -1)},
        {"projected onto x", R(1, 2, 3, 4), matrix(1, 0, 0, 0), C(1, 0, 3, 0)},
        {"a NaN corner coordinate counts as 0 in the second pass", nanMinX(), identity, C(0, 0, 1, 1)},
    };
    for (const Case& row : rows) {
        BoundingRect r = row.r;
        r.transform(row.m);
        EXPECT_TRUE(sameCorners(r, row.expected)) << row.what;
    }
}

// The offset is added to both corners with no special cases. Finite offsets leave infinite corners
// alone, so nowhere and everywhere stay put, but moving everywhere by inf computes -inf + inf for
// the minimum x and gives NaN.
TEST(BoundingRect, Translate) {
    struct Case {
        BoundingRect r;
        float2 offset;
        Corners expected;
    };
    const std::vector<Case> rows = {
        {R(0, 0, 1, 1), float2(1, 2), C(1, 2, 2, 3)},
        {nowhere(), float2(5, -5), kNowhere},
        {everywhere(), float2(5, -5), kEverywhere},
        {R(0, 0, 1, 1), float2(inf, 0), C(inf, 0, inf, 1)},
        {everywhere(), float2(inf, 0), C(NaN, -inf, inf, inf)},
        {R(0, 0, 1, 1), float2(NaN, 0), C(NaN, 0, NaN, 1)},
    };
    for (const Case& row : rows) {
        BoundingRect r = row.r;
        r.translate(row.offset);
        EXPECT_TRUE(sameCorners(r, row.expected)) << show(row.r) << " by " << row.offset;
    }
}

// Width and alignment apply to the text as a whole, not to its first number. The rectangle's text
// has 18 characters, trailing spaces included, so a width of 25 puts 7 spaces in front. Inserting
// through the base reference still prints the rectangle's corners.
TEST(BoundingRect, StreamInsertsTheWholeText) {
    std::ostringstream os;
    const BoundingRect r = R(0, 0, 10.5f, 20);
    const BoundingRegionBase& base = r;
    os << std::setw(25) << base << "|" << std::left << std::setw(8) << nowhere() << "|";
    EXPECT_EQ(os.str(), "       0, 0   10.5, 20   |Empty   |");
}
