#ifndef ZIR_TESTS_MATH_REGION_2D_REGIONTESTSUPPORT_H
#define ZIR_TESTS_MATH_REGION_2D_REGIONTESTSUPPORT_H

// Shared pieces of the region tests: named rectangles (the special ones included), a corner
// comparison that treats NaN as equal to NaN, and a client region that is not rectangular.

#include <zir/core/math/Matrix.h>
#include <zir/core/math/Vector.h>
#include <zir/core/math/region_2d/BoundingRect.h>
#include <zir/core/math/region_2d/BoundingRegionBase.h>
#include <zir/core/math/region_2d/PointList.h>
#include <zir/core/memory/ZIRMemory.h>
#include <zir/core/memory/ZIRString.h>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <sstream>
#include <string>

namespace RegionTest {

using ZIR::BoundingRect;
using ZIR::float2;
using ZIR::float2x2;

const float inf = std::numeric_limits<float>::infinity();
const float NaN = std::numeric_limits<float>::quiet_NaN();

inline BoundingRect R(float x0, float y0, float x1, float y1) {
    return BoundingRect(float2(x0, y0), float2(x1, y1));
}
inline BoundingRect nowhere() {
    return BoundingRect();
}
inline BoundingRect everywhere() {
    return BoundingRect::infinitePlane();
}

// [0, 1]^2 cut down to [2, 3]^2: minimum (2, 2), maximum (1, 1), an empty rectangle that is not
// the canonical nowhere.
inline BoundingRect disjointEmpty() {
    BoundingRect r = R(0, 0, 1, 1);
    r.intersect(R(2, 2, 3, 3));
    return r;
}

// Minimum (NaN, 0), maximum (1, 1): [-inf, 1] x [0, 1] eroded by [-inf, 0] x [0, 0].
inline BoundingRect nanMinX() {
    BoundingRect r = R(-inf, 0, 1, 1);
    r.erode(R(-inf, 0, 0, 0));
    return r;
}

// Every corner component NaN: everywhere eroded by everywhere.
inline BoundingRect allNaN() {
    BoundingRect r = everywhere();
    r.erode(everywhere());
    return r;
}

inline float2x2 matrix(float a, float b, float c, float d) {
    float2x2 m;
    m(0, 0) = a;
    m(0, 1) = b;
    m(1, 0) = c;
    m(1, 1) = d;
    return m;
}

inline bool same(float a, float b) {
    return (std::isnan(a) && std::isnan(b)) || a == b;
}

// An expected pair of corners, any values (crossed, infinite or NaN).
struct Corners {
    float2 minimum, maximum;
};
inline Corners C(float x0, float y0, float x1, float y1) {
    return Corners{float2(x0, y0), float2(x1, y1)};
}
inline Corners cornersOf(const BoundingRect& r) {
    return Corners{r.minimum(), r.maximum()};
}
const Corners kNowhere = C(inf, inf, -inf, -inf);
const Corners kEverywhere = C(-inf, -inf, inf, inf);

inline std::string show(const Corners& c) {
    std::ostringstream os;
    os << "min " << c.minimum << " max " << c.maximum;
    return os.str();
}
inline std::string show(const BoundingRect& r) {
    return show(cornersOf(r));
}

// Corner by corner, NaN matching NaN; +0 matches -0.
inline ::testing::AssertionResult sameCorners(const BoundingRect& actual, const Corners& expected) {
    if (same(actual.minimum().x, expected.minimum.x) && same(actual.minimum().y, expected.minimum.y) &&
        same(actual.maximum().x, expected.maximum.x) && same(actual.maximum().y, expected.maximum.y))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << show(actual) << ", expected " << show(expected);
}
inline ::testing::AssertionResult sameCorners(const BoundingRect& actual, const BoundingRect& expected) {
    return sameCorners(actual, cornersOf(expected));
}

// A client region that is only ever an argument of the rectangle algebra: every mutation fails the
// test, contains() of a region tests its hull, and it is not rectangular unless a subclass says so.
class ArgumentRegion : public ZIR::BoundingRegionBase {
public:
    void makeNowhere() override { unsupported(); }
    void makeEverywhere() override { unsupported(); }
    void include(const ZIR::BoundingRegionBase&) override { unsupported(); }
    void include(const float2&) override { unsupported(); }
    bool contains(const ZIR::BoundingRegionBase& region) const override {
        for (const float2& p : region.convexHull())
            if (!contains(p))
                return false;
        return true;
    }
    using ZIR::BoundingRegionBase::contains;
    void intersect(const ZIR::BoundingRegionBase&) override { unsupported(); }
    void subtract(const ZIR::BoundingRegionBase&) override { unsupported(); }
    void dilate(const ZIR::BoundingRegionBase&) override { unsupported(); }
    void erode(const BoundingRect&) override { unsupported(); }
    void transform(const float2x2&) override { unsupported(); }
    void translate(const float2&) override { unsupported(); }

private:
    static void unsupported() { ADD_FAILURE() << "a rectangle asked its argument to change"; }
};

// A triangle: its bounding rectangle is larger than it.
class Triangle : public ArgumentRegion {
public:
    Triangle(float2 a, float2 b, float2 c) : a_(a), b_(b), c_(c) {}

    Triangle* clone() const override { return ZIR_NEW Triangle(*this); }
    bool isEmpty() const override { return false; }
    // Inside or on the border: p on the same side of all three edges.
    bool contains(const float2& p) const override {
        const float d1 = side(a_, b_, p), d2 = side(b_, c_, p), d3 = side(c_, a_, p);
        const bool negative = d1 < 0 || d2 < 0 || d3 < 0;
        const bool positive = d1 > 0 || d2 > 0 || d3 > 0;
        return !(negative && positive);
    }
    using ArgumentRegion::contains;
    ZIR::PointList convexHull() const override { return ZIR::PointList{a_, b_, c_}; }
    BoundingRect boundingRect() const override {
        BoundingRect r(a_, b_);
        r.include(c_);
        return r;
    }
    ZIR::String toString() const override { return ZIR::String("triangle"); }

private:
    static float side(float2 p, float2 q, float2 r) {
        return (q.x - p.x) * (r.y - p.y) - (q.y - p.y) * (r.x - p.x);
    }

    float2 a_, b_, c_;
};

// A rectangular client region that is no BoundingRect, and says so through representation().
class ClientBox : public ArgumentRegion {
public:
    explicit ClientBox(const BoundingRect& box) : box_(box) {}

    ClientBox* clone() const override { return ZIR_NEW ClientBox(*this); }
    bool isEmpty() const override { return box_.isEmpty(); }
    bool contains(const float2& p) const override { return box_.contains(p); }
    using ArgumentRegion::contains;
    ZIR::PointList convexHull() const override { return box_.convexHull(); }
    BoundingRect boundingRect() const override { return box_; }
    teRepresentation representation() const override { return eRepresentationRect; }
    ZIR::String toString() const override { return box_.toString(); }

private:
    BoundingRect box_;
};

} // namespace RegionTest

#endif
