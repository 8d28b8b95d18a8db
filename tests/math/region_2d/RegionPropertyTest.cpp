// Seeded random rectangles (finite, empty, degenerate, half-infinite, everywhere) on a coarse grid,
// so that edges coincide often, checked against what the operations promise for point sets.

#include "RegionTestSupport.h"

#include <zir/core/math/region_2d/BoundingRect.h>
#include <zir/core/math/region_2d/BoundingRegion.h>

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

using namespace ZIR;
using namespace RegionTest;

namespace {

#ifdef ZIR_TEST_SANITIZED
// Each test seeds its own generator, so with the same standard library this shorter run draws the
// same cases as the first 400 rounds of the full one.
const int kRounds = 400;
#else
const int kRounds = 4000;
#endif
const int kPointsPerRound = 64;

// The engine is the only state, so a case depends on the seed and on every draw before it: an
// added or reordered draw changes all later cases of that test. Seeds repeat a run on one
// toolchain only, since the distribution's algorithm and the order in which call arguments are
// evaluated are left to the implementation.
class Generator {
public:
    explicit Generator(unsigned seed) : rng_(seed) {}

    // Integers and halves in [-10, 10], or an infinity.
    float coordinate() {
        // Twenty equally likely picks: 0 and 1 give the two infinities, the other eighteen a grid
        // value.
        const int pick = uniform(0, 19);
        if (pick == 0)
            return -inf;
        if (pick == 1)
            return inf;
        // Halves of this size are exact in float (13 gives 6.5), so equal edges compare equal with
        // no rounding.
        return static_cast<float>(uniform(-20, 20)) * 0.5f;
    }
    float finite() { return static_cast<float>(uniform(-20, 20)) * 0.5f; }
    float2 point() { return float2(coordinate(), coordinate()); }

    BoundingRect rect() {
        // Cases 0 to 4 take one draw in ten each; the default takes 5 to 9, half of all
        // rectangles.
        switch (uniform(0, 9)) {
        case 0:
            return nowhere();
        case 1:
            return everywhere();
        case 2: { // crossed corners, as intersect leaves them
            BoundingRect r = R(finite(), finite(), finite(), finite());
            // The corners cross only if the two draws are disjoint; otherwise this gives their
            // ordinary overlap.
            r.intersect(R(finite(), finite(), finite(), finite()));
            return r;
        }
        case 3: { // a point or a segment
            const float x = finite(), y = finite();
            // Repeating x gives a vertical segment, repeating y a horizontal one; it shrinks to a
            // point when the last draw hits the repeated coordinate's partner.
            return uniform(0, 1) ? R(x, y, x, finite()) : R(x, y, finite(), y);
        }
        case 4: // possibly half-infinite
            return R(coordinate(), coordinate(), coordinate(), coordinate());
        default:
            return R(finite(), finite(), finite(), finite());
        }
    }

    // One matrix in three is a rotation by whole degrees, whose entries are mostly inexact. The
    // others take exact entries from a short table, zeros included, so singular matrices and
    // reflections turn up too.
    float2x2 matrix() {
        if (uniform(0, 2) == 0) {
            const float angle = static_cast<float>(uniform(0, 359)) * 3.14159265f / 180.0f;
            return RegionTest::matrix(std::cos(angle), -std::sin(angle), std::sin(angle), std::cos(angle));
        }
        static const float elements[] = {-2, -1, -0.5f, 0, 0.5f, 1, 2};
        return RegionTest::matrix(elements[uniform(0, 6)], elements[uniform(0, 6)], elements[uniform(0, 6)],
                                  elements[uniform(0, 6)]);
    }

    // Both bounds are inclusive, so uniform(0, 6) reaches the last of the seven matrix elements.
    int uniform(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng_); }

private:
    std::mt19937 rng_;
};

// False for nowhere as well as everywhere, since both have infinite corners.
bool isFinite(const BoundingRect& r) {
    return std::isfinite(r.minimum().x) && std::isfinite(r.minimum().y) && std::isfinite(r.maximum().x) &&
           std::isfinite(r.maximum().y);
}

bool hasNaN(const float2& v) {
    return std::isnan(v.x) || std::isnan(v.y);
}

} // namespace

// Points are checked one way only, because a bounding rectangle may hold points of neither
// operand: [0, 1]^2 with [2, 3]^2 gives [0, 3]^2, which holds (1.5, 1.5).
TEST(RegionProperties, UnionContainsBothOperands) {
    Generator g(11);
    for (int round = 0; round < kRounds; ++round) {
        const BoundingRect a = g.rect(), b = g.rect();
        BoundingRect u = a;
        u.include(b);
        if (!a.isEmpty()) {
            ASSERT_TRUE(u.contains(a)) << show(a) << " with " << show(b);
        }
        if (!b.isEmpty()) {
            ASSERT_TRUE(u.contains(b)) << show(a) << " with " << show(b);
        }
        for (int i = 0; i < kPointsPerRound; ++i) {
            const float2 p = g.point();
            if (a.contains(p) || b.contains(p)) {
                ASSERT_TRUE(u.contains(p)) << show(a) << " with " << show(b) << " at " << p;
            }
        }
    }
}

// Unlike the union, an intersection of rectangles is itself a rectangle, so membership must agree
// in both directions, shared borders included.
TEST(RegionProperties, IntersectionHoldsExactlyTheCommonPoints) {
    Generator g(12);
    for (int round = 0; round < kRounds; ++round) {
        const BoundingRect a = g.rect(), b = g.rect();
        BoundingRect i = a;
        i.intersect(b);
        // Disjoint operands leave an empty result and skip these two checks; the point loop still
        // requires that it contain none of the drawn points.
        if (!i.isEmpty()) {
            ASSERT_TRUE(a.contains(i)) << show(a) << " with " << show(b);
            ASSERT_TRUE(b.contains(i)) << show(a) << " with " << show(b);
        }
        for (int k = 0; k < kPointsPerRound; ++k) {
            const float2 p = g.point();
            ASSERT_EQ(i.contains(p), a.contains(p) && b.contains(p))
                << show(a) << " with " << show(b) << " at " << p;
        }
    }
}

// What is left of a may not be a rectangle, so the result is only bounded from both sides: it
// keeps the points of a outside b and gains none outside a. For [0, 2]^2 minus [1, 3]^2, the
// corners (0, 2) and (2, 0) must stay, while (1.5, 1.5) may be in or out.
TEST(RegionProperties, DifferenceCoversTheLeftOperandOutsideTheRightOne) {
    Generator g(13);
    for (int round = 0; round < kRounds; ++round) {
        const BoundingRect a = g.rect(), b = g.rect();
        BoundingRect d = a;
        d.subtract(b);
        for (int k = 0; k < kPointsPerRound; ++k) {
            const float2 p = g.point();
            if (a.contains(p) && !b.contains(p)) {
                ASSERT_TRUE(d.contains(p)) << show(a) << " minus " << show(b) << " at " << p;
            }
            if (d.contains(p)) {
                ASSERT_TRUE(a.contains(p)) << show(a) << " minus " << show(b) << " at " << p;
            }
        }
    }
}

TEST(RegionProperties, TransformContainsTheImagesOfTheCorners) {
    Generator g(14);
    for (int round = 0; round < kRounds; ++round) {
        const BoundingRect a = g.rect();
        const float2x2 m = g.matrix();
        BoundingRect t = a;
        t.transform(m);
        for (const float2& c : a.convexHull()) {
            const float2 q = m * c;
            // An infinite corner can meet a zero element, and 0 * inf is NaN, as is inf - inf.
            // Such an image is no position and compares false with every bound, so it is skipped.
            if (!hasNaN(q)) {
                ASSERT_TRUE(t.contains(q)) << show(a) << " corner " << c << " to " << q << " in " << show(t);
            }
        }
        // Rounding is monotonic in every term, so the images of inner points stay inside too.
        if (isFinite(a) && !a.isEmpty()) {
            for (int k = 0; k < kPointsPerRound; ++k) {
                const float2 p = g.point();
                // With a finite, this also drops drawn points that have an infinite component, so
                // m * p has no NaN. The check has no tolerance: transform and m * p must round
                // alike, and fusing multiply-adds in only one of them could put an image just
                // outside.
                if (a.contains(p)) {
                    ASSERT_TRUE(t.contains(m * p)) << show(a) << " point " << p << " in " << show(t);
                }
            }
        }
    }
}

TEST(RegionProperties, ABoundingRegionAnswersAsTheRectangleItHolds) {
    Generator g(15);
    for (int round = 0; round < kRounds; ++round) {
        const BoundingRect a = g.rect(), b = g.rect();
        BoundingRegion w;
        // The corners must come through unchanged even when a is empty with crossed corners, as
        // the sameCorners check below requires.
        w.include(a);
        const std::string where = show(a) + " with " + show(b);

        ASSERT_EQ(w.isEmpty(), a.isEmpty()) << where;
        ASSERT_EQ(w.contains(b), a.contains(b)) << where;
        ASSERT_EQ(w.representation(), BoundingRegionBase::eRepresentationRect) << where;
        ASSERT_TRUE(sameCorners(w.boundingRect(), a)) << where;
        ASSERT_EQ(w.convexHull(), a.convexHull()) << where;
        ASSERT_EQ(w.toString(), a.toString()) << where;
        for (int k = 0; k < 8; ++k) {
            const float2 p = g.point();
            ASSERT_EQ(w.contains(p), a.contains(p)) << where << " at " << p;
        }

        const float2 p = g.point();
        // Made non-negative, so inset and outset get amounts from 0 to 10.
        const float2 v(std::fabs(g.finite()), std::fabs(g.finite()));
        const float2x2 m = g.matrix();
        // One row per mutating operation, called through the base class so that the same code
        // drives both the rectangle and the region. The lambdas capture nothing, which lets them
        // convert to plain function pointers; each therefore takes all the operands and ignores
        // those it does not need.
        const struct {
            const char* what;
            void (*apply)(BoundingRegionBase&, const BoundingRect&, const float2&, const float2&,
                          const float2x2&);
        } operations[] = {
            {"include", [](BoundingRegionBase& r, const BoundingRect& b, const float2&, const float2&,
                           const float2x2&) { r.include(b); }},
            {"include point", [](BoundingRegionBase& r, const BoundingRect&, const float2& p, const float2&,
                                 const float2x2&) { r.include(p); }},
            {"intersect", [](BoundingRegionBase& r, const BoundingRect& b, const float2&, const float2&,
                             const float2x2&) { r.intersect(b); }},
            {"subtract", [](BoundingRegionBase& r, const BoundingRect& b, const float2&, const float2&,
                            const float2x2&) { r.subtract(b); }},
            {"dilate", [](BoundingRegionBase& r, const BoundingRect& b, const float2&, const float2&,
                          const float2x2&) { r.dilate(b); }},
            {"erode", [](BoundingRegionBase& r, const BoundingRect& b, const float2&, const float2&,
                         const float2x2&) { r.erode(b); }},
            {"transform", [](BoundingRegionBase& r, const BoundingRect&, const float2&, const float2&,
                             const float2x2& m) { r.transform(m); }},
            {"translate", [](BoundingRegionBase& r, const BoundingRect&, const float2& p, const float2&,
                             const float2x2&) { r.translate(p); }},
            {"inset", [](BoundingRegionBase& r, const BoundingRect&, const float2&, const float2& v,
                         const float2x2&) { r.inset(v); }},
            {"outset", [](BoundingRegionBase& r, const BoundingRect&, const float2&, const float2& v,
                          const float2x2&) { r.outset(v); }},
        };
        // Each operation starts from fresh copies of a and w, so results do not feed into the next
        // row. This relies on a copied region being independent of w.
        for (const auto& op : operations) {
            BoundingRect expected = a;
            op.apply(expected, b, p, v, m);
            BoundingRegion actual = w;
            op.apply(actual, b, p, v, m);
            // Some operations on infinite rectangles give NaN corners, as everywhere eroded by
            // everywhere does; sameCorners matches NaN with NaN, where a plain comparison would
            // fail.
            ASSERT_TRUE(sameCorners(actual.boundingRect(), expected)) << op.what << ": " << where;
        }
    }
}
