// include(), contains() and intersect() with a BoundingRect argument and the two-corner constructor
// against a plain transcription of the region rules, bit for bit, over rectangles made of special
// values; and the overloads against the virtual forms reached through BoundingRegionBase&.

#include "RegionTestSupport.h"

#include <zir/core/detail/RectCorners.h>
#include <zir/core/math/region_2d/BoundingRect.h>
#include <zir/core/math/region_2d/BoundingRegion.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

using namespace ZIR;
using namespace RegionTest;

namespace {

// The rules as they read: corners of a rectangle and the two update rules, one step at a time.
struct Plain {
    float2 lo{inf, inf}, hi{-inf, -inf};

    static void lower(float& f, float c) {
        if (f > c)
            f = c;
    }
    static void raise(float& f, float c) {
        if (c > f)
            f = c;
    }
    static Plain of(const float2& a, const float2& b) {
        Plain r;
        for (const float2& c : {a, b}) {
            lower(r.lo.x, c.x);
            lower(r.lo.y, c.y);
            raise(r.hi.x, c.x);
            raise(r.hi.y, c.y);
        }
        return r;
    }
    static Plain of(const BoundingRect& r) { return Plain{r.minimum(), r.maximum()}; }
    bool empty() const { return lo.x > hi.x || lo.y > hi.y; }
    bool holds(const float2& p) const { return p.x >= lo.x && p.y >= lo.y && hi.x >= p.x && hi.y >= p.y; }

    void include(const Plain& b) {
        if (empty()) {
            *this = b;
        } else if (!b.empty()) {
            lower(lo.x, b.lo.x);
            lower(lo.y, b.lo.y);
            raise(hi.x, b.hi.x);
            raise(hi.y, b.hi.y);
        }
    }
    bool contains(const Plain& b) const { return holds(b.lo) && holds(b.hi); }
    void intersect(const Plain& b) {
        if (b.empty()) {
            *this = Plain();
        } else if (!empty()) {
            lower(hi.x, b.hi.x);
            lower(hi.y, b.hi.y);
            raise(lo.x, b.lo.x);
            raise(lo.y, b.lo.y);
        }
    }
};

bool hasNaNCorner(const BoundingRect& r) {
    return std::isnan(r.minimum().x) || std::isnan(r.minimum().y) || std::isnan(r.maximum().x) ||
           std::isnan(r.maximum().y);
}

bool sameBits(float a, float b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
}

::testing::AssertionResult sameBits(const BoundingRect& r, const Plain& p) {
    if (sameBits(r.minimum().x, p.lo.x) && sameBits(r.minimum().y, p.lo.y) &&
        sameBits(r.maximum().x, p.hi.x) && sameBits(r.maximum().y, p.hi.y))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << show(r) << ", expected " << show(Corners{p.lo, p.hi});
}

const std::vector<float>& specialFloats() {
    static const std::vector<float> all = {0.0f, -0.0f, 1.0f,  -1.0f,  0.5f,  inf,
                                           -inf, NaN,   3e38f, -3e38f, 1e-45f};
    return all;
}

// Corner pairs of special values: every combination of x values with a few y values, and back.
std::vector<BoundingRect> specialRects() {
    std::vector<BoundingRect> all = {nowhere(), everywhere(), disjointEmpty(), nanMinX(), allNaN()};
    const std::vector<float>& v = specialFloats();
    for (float x0 : v)
        for (float x1 : v) {
            all.push_back(R(x0, 0.0f, x1, 1.0f));
            all.push_back(R(-1.0f, x0, 0.5f, x1));
        }
    return all;
}

// A client rectangle type: the dynamic type test takes it as a rectangle, and the overloads too.
struct DerivedRect : BoundingRect {
    explicit DerivedRect(const BoundingRect& r) : BoundingRect(r) {}
};

} // namespace

TEST(RectangleOverloads, TheTwoCornerConstructorFollowsTheRules) {
    const std::vector<float>& v = specialFloats();
    for (float ax : v)
        for (float ay : v)
            for (float bx : v)
                for (float by : {0.0f, -0.0f, NaN, inf, 1.0f}) {
                    const float2 a(ax, ay), b(bx, by);
                    ASSERT_TRUE(sameBits(BoundingRect(a, b), Plain::of(a, b))) << a << " " << b;
                    ASSERT_TRUE(sameBits(BoundingRect(b, a), Plain::of(b, a))) << b << " " << a;
                }
}

TEST(RectangleOverloads, EveryPathGivesTheResultOfTheRules) {
    const std::vector<BoundingRect> rects = specialRects();
    long pairs = 0;
    for (const BoundingRect& a : rects)
        for (const BoundingRect& b : rects) {
            const std::string where = show(a) + " with " + show(b);
            const DerivedRect derived(b);
            BoundingRegion wrapper;
            wrapper.include(b);

            Plain expected = Plain::of(a);
            expected.include(Plain::of(b));
            BoundingRect r = a, viaBase = a, viaDerived = a;
            r.include(b);
            static_cast<BoundingRegionBase&>(viaBase).include(static_cast<const BoundingRegionBase&>(b));
            viaDerived.include(derived);
            ASSERT_TRUE(sameBits(r, expected)) << "include " << where;
            ASSERT_TRUE(sameBits(viaBase, expected)) << "include via the base " << where;
            ASSERT_TRUE(sameBits(viaDerived, expected)) << "include a derived rectangle " << where;

            expected = Plain::of(a);
            expected.intersect(Plain::of(b));
            r = a;
            viaBase = a;
            viaDerived = a;
            r.intersect(b);
            static_cast<BoundingRegionBase&>(viaBase).intersect(static_cast<const BoundingRegionBase&>(b));
            viaDerived.intersect(derived);
            ASSERT_TRUE(sameBits(r, expected)) << "intersect " << where;
            ASSERT_TRUE(sameBits(viaBase, expected)) << "intersect via the base " << where;
            ASSERT_TRUE(sameBits(viaDerived, expected)) << "intersect a derived rectangle " << where;
            // A wrapper argument is no rectangle: the hull path, which agrees for non-empty ones.
            if (!b.isEmpty()) {
                BoundingRect viaWrapper = a;
                viaWrapper.intersect(wrapper);
                if (!hasNaNCorner(a) && !hasNaNCorner(b)) {
                    ASSERT_TRUE(sameCorners(viaWrapper, cornersOf(r))) << "intersect a wrapper " << where;
                }
            }

            const bool contained = Plain::of(a).contains(Plain::of(b));
            ASSERT_EQ(a.contains(b), contained) << "contains " << where;
            ASSERT_EQ(
                static_cast<const BoundingRegionBase&>(a).contains(static_cast<const BoundingRegionBase&>(b)),
                contained)
                << "contains via the base " << where;
            ASSERT_EQ(a.contains(derived), contained) << "contains a derived rectangle " << where;
            ++pairs;
        }
    std::printf("[ special  ] %ld pairs of special rectangles through every path\n", pairs);
}

namespace {

// A client rectangle that answers differently from the corners: it counts every call of the
// virtual operations, reports itself empty when told to, and contains only points with x >= 0.
struct ClippedRect : BoundingRect {
    explicit ClippedRect(const BoundingRect& r, bool empty = false) : BoundingRect(r), saysEmpty(empty) {}
    bool isEmpty() const override {
        ++calls;
        return saysEmpty || BoundingRect::isEmpty();
    }
    void include(const BoundingRegionBase& region) override {
        ++calls;
        BoundingRect::include(region);
        BoundingRect::translate(float2(1.0f, 0.0f));
    }
    bool contains(const float2& point) const override {
        ++calls;
        return point.x >= 0.0f && BoundingRect::contains(point);
    }
    void intersect(const BoundingRegionBase& region) override {
        ++calls;
        BoundingRect::intersect(region);
    }
    using BoundingRect::contains;
    using BoundingRect::include;
    using BoundingRect::intersect;

    bool saysEmpty;
    mutable int calls = 0;
};

} // namespace

// Called through a BoundingRect&, the overloads reach a subclass's own operations, as the virtual
// forms called through a BoundingRegionBase& do: the same corners, answers and calls.
TEST(RectangleOverloads, ASubclassIsReachedAsThroughTheBase) {
    const BoundingRect square(float2(-2, -2), float2(2, 2)), right(float2(3, -1), float2(4, 1));
    const auto both = [&](auto&& operation) {
        ClippedRect viaRect(square), viaBase(square);
        const ClippedRect argRect(right, true), argBase(right, true);
        const auto a =
            operation(static_cast<BoundingRect&>(viaRect), static_cast<const BoundingRect&>(argRect));
        const auto b = operation(static_cast<BoundingRegionBase&>(viaBase),
                                 static_cast<const BoundingRegionBase&>(argBase));
        EXPECT_EQ(a, b);
        EXPECT_TRUE(sameCorners(viaRect, cornersOf(viaBase))) << show(viaRect) << " and " << show(viaBase);
        EXPECT_EQ(viaRect.calls, viaBase.calls);
        EXPECT_EQ(argRect.calls, argBase.calls);
        EXPECT_GT(viaRect.calls + argRect.calls, 0);
        return viaRect;
    };
    // include: the override moves the result one to the right.
    const BoundingRect grown = both([](auto& r, const auto& arg) {
        r.include(arg);
        return 0;
    });
    EXPECT_EQ(grown, BoundingRect(float2(-1, -2), float2(5, 2)));
    // intersect: the argument says it is empty, so the result is nowhere.
    EXPECT_TRUE(both([](auto& r, const auto& arg) {
                    r.intersect(arg);
                    return 0;
                }).isEmpty());
    // contains: the override refuses the minimum (-1, -1) of the argument.
    both([](auto& r, const auto&) { return r.contains(BoundingRect(float2(-1, -1), float2(1, 1))); });
    ClippedRect clipped(square);
    EXPECT_FALSE(
        static_cast<const BoundingRect&>(clipped).contains(BoundingRect(float2(-1, -1), float2(1, 1))));
    EXPECT_TRUE(
        static_cast<const BoundingRect&>(clipped).contains(BoundingRect(float2(0, -1), float2(1, 1))));
    // A plain rectangle taking a subclass argument asks the argument whether it is empty.
    BoundingRect plain = square;
    plain.intersect(ClippedRect(right, true));
    EXPECT_EQ(plain, BoundingRect());
}

// The corner arithmetic in SSE registers against its plain form (the one other compilers get),
// bit for bit, over every pair of special corners.
TEST(RectangleOverloads, TheVectorCornerArithmeticMatchesThePlainForm) {
    namespace rd = ZIR::detail;
    namespace plain = ZIR::detail::portable;
    const auto same = [](const rd::Pair& v, const plain::Pair& p) {
        float2 a, b(p.x, p.y);
        rd::store(a, v);
        return sameBits(a.x, b.x) && sameBits(a.y, b.y);
    };
    std::vector<float2> corners;
    for (float x : specialFloats())
        for (float y : {0.0f, -0.0f, NaN, inf, -inf, 1.0f})
            corners.emplace_back(x, y);
    for (const float2& f : corners)
        for (const float2& c : corners) {
            const std::string where = std::to_string(f.x) + "," + std::to_string(f.y) + " with " +
                                      std::to_string(c.x) + "," + std::to_string(c.y);
            ASSERT_TRUE(
                same(rd::lowered(rd::load(f), rd::load(c)), plain::lowered(plain::load(f), plain::load(c))))
                << where;
            ASSERT_TRUE(
                same(rd::raised(rd::load(f), rd::load(c)), plain::raised(plain::load(f), plain::load(c))))
                << where;
            ASSERT_EQ(rd::anyAbove(rd::load(f), rd::load(c)), plain::anyAbove(plain::load(f), plain::load(c)))
                << where;
            ASSERT_EQ(rd::encloses(rd::load(f), rd::load(c), rd::load(f), rd::load(c)),
                      plain::encloses(plain::load(f), plain::load(c), plain::load(f), plain::load(c)))
                << where;
            float2 lo, hi, plainLo, plainHi;
            rd::span(f, c, lo, hi);
            plain::span(f, c, plainLo, plainHi);
            ASSERT_TRUE(sameBits(lo.x, plainLo.x) && sameBits(lo.y, plainLo.y) && sameBits(hi.x, plainHi.x) &&
                        sameBits(hi.y, plainHi.y))
                << where;
        }
}

// Corners are float2 values wherever a float2 may lie: on a 4-byte boundary that is no 8-byte one
// too (a float2 after a float in a struct). The corner loads and stores ask for no more than
// float2's alignment (UBSan reports any that does).
TEST(RectangleOverloads, CornersMayLieOnAnyBoundaryOfTheirType) {
    EXPECT_EQ(alignof(ZIR::detail::PairInMemory), alignof(float2));
    struct Vertex {
        float depth;
        float2 point;
    };
    static_assert(offsetof(Vertex, point) % 8 == 4, "the point lies off the 8-byte boundaries");
    alignas(8) Vertex v[3] = {{0.0f, float2(5, 1)}, {0.0f, float2(2, 7)}, {0.0f, float2(3, 3)}};
    const BoundingRect r(v[0].point, v[1].point);
    EXPECT_EQ(r, BoundingRect(float2(2, 1), float2(5, 7)));
    BoundingRect grown;
    grown.include(BoundingRect(v[2].point, v[2].point));
    EXPECT_TRUE(r.contains(grown));
    grown.intersect(r);
    EXPECT_EQ(grown, BoundingRect(float2(3, 3), float2(3, 3)));
}
