// NaN and infinite coordinates through every region operation: every rectangle of a table of
// special ones, with every argument of the same table, through every operation, on a BoundingRect
// and on a BoundingRegion side by side. Under the sanitizers this also shows that no combination
// reaches undefined behaviour.

#include "math/region_2d/RegionTestSupport.h"

#include <zir/core/exceptions/InternalException.h>
#include <zir/core/math/region_2d/BoundingRect.h>
#include <zir/core/math/region_2d/BoundingRegion.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

using namespace ZIR;
using namespace RegionTest;

namespace {

struct Named {
    const char* name;
    BoundingRect rect;
};

// Static, so the returned reference stays valid while nested loops walk the same table; the names
// go into the failure messages.
const std::vector<Named>& specials() {
    static const std::vector<Named> all = {
        {"finite", R(0, 0, 10, 10)},
        {"point", R(1, 1, 1, 1)},
        {"nowhere", nowhere()},
        {"everywhere", everywhere()},
        {"disjoint empty", disjointEmpty()},
        {"half-plane", R(-inf, 0, inf, inf)},
        {"strip", R(0, -inf, 1, inf)},
        {"infinite point", R(inf, inf, inf, inf)},
        {"NaN minimum x", nanMinX()},
        {"all NaN", allNaN()},
        {"huge", R(-3e38f, -3e38f, 3e38f, 3e38f)},
        {"denormal", R(0, 0, 1e-45f, 1e-45f)},
    };
    return all;
}

// These serve as points and also as distances for translate, inset and outset. Adding an infinite
// one to an infinite corner can give inf - inf, which is NaN.
const std::vector<float2>& specialPoints() {
    static const std::vector<float2> all = {float2(0, 0),      float2(NaN, 1),       float2(1, NaN),
                                            float2(NaN, NaN),  float2(inf, 0),       float2(-inf, -inf),
                                            float2(inf, -inf), float2(3e38f, 3e38f), float2(-0.0f, 1e-45f)};
    return all;
}

// An infinite element times a zero coordinate is NaN, and 3e38 * 10 exceeds the float range, so
// the last matrix turns the corner (10, 10) into inf - inf in one coordinate.
const std::vector<float2x2>& specialMatrices() {
    static const std::vector<float2x2> all = {
        float2x2(),          float2x2(0.0f),       matrix(0, -1, 1, 0),  matrix(1, 1, 0, 1),
        matrix(1, -1, 1, 1), matrix(inf, 0, 0, 1), matrix(NaN, 0, 0, 1), matrix(3e38f, 3e38f, -3e38f, 3e38f),
    };
    return all;
}

bool hasNaN(const BoundingRect& r) {
    return std::isnan(r.minimum().x) || std::isnan(r.minimum().y) || std::isnan(r.maximum().x) ||
           std::isnan(r.maximum().y);
}

bool hasNaN(const float2x2& m) {
    for (const float* e = m.begin(); e != m.end(); ++e)
        if (std::isnan(*e))
            return true;
    return false;
}

// What holds for every rectangle, whatever was done to it.
void checkInvariants(const BoundingRect& r, const std::string& what) {
    // Adds the combination's name to each failure below, so the expectations need not print it
    // themselves.
    SCOPED_TRACE(what);
    const float area = r.area();
    // Infinity is allowed, NaN is not: the infinite point has sides of inf - inf, which a plain
    // product would pass on as NaN.
    EXPECT_FALSE(std::isnan(area));
    EXPECT_GE(area, 0.0f);
    EXPECT_EQ(r.convexHull().empty(), r.isEmpty());
    const std::string text = convertString(r.toString());
    EXPECT_EQ(text == "Empty", r.isEmpty());
    // A point with a NaN coordinate lies in no rectangle, not even everywhere. The table's other
    // points are skipped, since their answer depends on r.
    for (const float2& p : specialPoints())
        if (std::isnan(p.x) || std::isnan(p.y)) {
            EXPECT_FALSE(r.contains(p));
        }
}

struct Operation {
    const char* name;
    // Taking the base class lets one function run on a BoundingRect and on a BoundingRegion, so
    // both get the same call.
    std::function<void(BoundingRegionBase&, const BoundingRect&)> apply;
};

} // namespace

TEST(RegionSpecialValues, EveryOperationOnEveryPairGivesAStatedResult) {
    const std::vector<Operation> withRect = {
        {"include(rect)", [](BoundingRegionBase& r, const BoundingRect& b) { r.include(b); }},
        {"include(wrapper)",
         [](BoundingRegionBase& r, const BoundingRect& b) {
             BoundingRegion w;
             w.include(b);
             r.include(w);
         }},
        {"intersect(rect)", [](BoundingRegionBase& r, const BoundingRect& b) { r.intersect(b); }},
        {"intersect(wrapper)",
         [](BoundingRegionBase& r, const BoundingRect& b) {
             BoundingRegion w;
             w.include(b);
             r.intersect(w);
         }},
        {"subtract", [](BoundingRegionBase& r, const BoundingRect& b) { r.subtract(b); }},
        {"dilate", [](BoundingRegionBase& r, const BoundingRect& b) { r.dilate(b); }},
        {"erode", [](BoundingRegionBase& r, const BoundingRect& b) { r.erode(b); }},
        {"contains", [](BoundingRegionBase& r, const BoundingRect& b) { (void)r.contains(b); }},
    };
    // 12 rectangles with 12 arguments and 8 operations give 1152, the 9 points add 108 and the 8
    // matrices 96: 1356 in all.
    long combinations = 0;
    for (const Named& a : specials()) {
        for (const Named& b : specials()) {
            for (const Operation& op : withRect) {
                const std::string what = std::string(op.name) + " of " + a.name + " with " + b.name;
                // The operations change their object in place, so both objects start afresh from
                // a.rect for each one.
                BoundingRect r = a.rect;
                BoundingRegion w;
                w.include(a.rect);
                op.apply(r, b.rect);
                op.apply(w, b.rect);
                EXPECT_TRUE(sameCorners(w.boundingRect(), r)) << what;
                checkInvariants(r, what);
                ++combinations;
            }
            // An empty argument has one result whatever the rectangle: eroding by it gives
            // everywhere, dilating by it and intersecting with it give nowhere.
            BoundingRect r = a.rect;
            // r is set back to a.rect before each operation because the one before overwrote it.
            // The results are required for an empty or NaN a.rect as well.
            if (b.rect.isEmpty()) {
                r.erode(b.rect);
                EXPECT_TRUE(sameCorners(r, everywhere())) << a.name << " eroded by " << b.name;
                r = a.rect;
                r.dilate(b.rect);
                EXPECT_TRUE(sameCorners(r, nowhere())) << a.name << " dilated by " << b.name;
                r = a.rect;
                r.intersect(b.rect);
                EXPECT_TRUE(sameCorners(r, nowhere())) << a.name << " intersected with " << b.name;
            }
        }
        for (const float2& p : specialPoints()) {
            const std::string what = std::string(a.name) + " with a special point";
            BoundingRect r = a.rect;
            r.include(p);
            checkInvariants(r, "include " + what);
            // With a NaN in the corners or the point, containment cannot be promised, since
            // comparisons with NaN are false. Infinite points stay in: after including (inf, 0)
            // the rectangle must contain that point.
            if (!hasNaN(a.rect) && !std::isnan(p.x) && !std::isnan(p.y)) {
                EXPECT_TRUE(r.contains(p)) << what;
            }
            r = a.rect;
            // Only the invariants are checked here: moving the half-plane by (inf, 0) adds inf to
            // a left edge of -inf, which has no meaningful sum, so no fixed corners are expected.
            r.translate(p);
            checkInvariants(r, "translate " + what);
            for (const bool grow : {true, false}) {
                r = a.rect;
                // NaN fails the comparison and so counts as invalid, while -0.0f >= 0 is true, so
                // (-0.0f, 1e-45f) must be accepted, as must (inf, 0).
                const bool valid = p.x >= 0.f && p.y >= 0.f;
                try {
                    grow ? r.outset(p) : r.inset(p);
                    EXPECT_TRUE(valid) << what;
                } catch (const InternalException&) {
                    // An exception for a valid distance is a failure, just as a missing one is for
                    // an invalid distance. The refusal must also leave no corner changed, so r is
                    // compared with its start value.
                    EXPECT_FALSE(valid) << what;
                    EXPECT_TRUE(sameCorners(r, a.rect)) << what; // unchanged
                }
                checkInvariants(r, "inset/outset " + what);
            }
            ++combinations;
        }
        for (const float2x2& m : specialMatrices()) {
            BoundingRect r = a.rect;
            BoundingRegion w;
            w.include(a.rect);
            r.transform(m);
            w.transform(m);
            const std::string what = std::string("transform of ") + a.name;
            EXPECT_TRUE(sameCorners(w.boundingRect(), r)) << what;
            checkInvariants(r, what);
            // The guarded second pass never lets a NaN through from NaN-free corners and elements.
            if (!hasNaN(a.rect) && !hasNaN(m)) {
                EXPECT_FALSE(hasNaN(r)) << what << ": " << show(r);
            }
            // This is required for the NaN and infinite matrices too, so the elements must have no
            // influence on the result for an empty rectangle.
            if (a.rect.isEmpty()) {
                EXPECT_TRUE(sameCorners(r, nowhere())) << what;
            }
            ++combinations;
        }
    }
    std::printf("[ special  ] %ld combinations of special rectangles, points and matrices\n", combinations);
}

TEST(RegionSpecialValues, WrapperComparisonsAndCopiesWithSpecialCorners) {
    for (const Named& a : specials()) {
        for (const Named& b : specials()) {
            BoundingRegion wa, wb;
            wa.include(a.rect);
            wb.include(b.rect);
            const bool equal = wa == wb;
            EXPECT_EQ(equal, !(wa != wb)) << a.name << " and " << b.name;
            // Emptiness decides, not the stored corners: two empty regions are equal whichever
            // table entries they came from.
            if (a.rect.isEmpty() && b.rect.isEmpty()) {
                EXPECT_TRUE(equal) << a.name << " and " << b.name;
            }
            BoundingRegion copy(wa);
            // The copy already holds the value of wa, so the assignment has to replace an earlier
            // value, in some pairs with an empty one.
            copy = wb;
            EXPECT_TRUE(sameCorners(copy.boundingRect(), wb.boundingRect()));
        }
    }
}
