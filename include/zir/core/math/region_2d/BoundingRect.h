#ifndef ZIR_CORE_MATH_REGION_2D_BOUNDINGRECT_H
#define ZIR_CORE_MATH_REGION_2D_BOUNDINGRECT_H

// BoundingRect: an axis-aligned rectangle of the float plane, the closed point set between its
// minimum and maximum corner (border included). A plain value of two corners, copied by value.
//
// - Empty when minimum.x > maximum.x or minimum.y > maximum.y. The canonical empty rectangle,
//   nowhere, is minimum (+inf, +inf), maximum (-inf, -inf): the default value. intersect() and
//   subtract() may leave other empty corner pairs; == compares corners, so those differ.
// - Everywhere is (-inf, -inf) to (+inf, +inf); half-planes and strips are ordinary rectangles.
// - A NaN corner component never makes a rectangle empty. Operations that grow a rectangle toward
//   a point ignore a NaN coordinate of that point; contains() is false for a NaN coordinate.
// - subtract() cuts only where the rest stays one rectangle, and only when the argument is
//   rectangular (its representation() is eRepresentationRect); otherwise the rectangle stays
//   whole, which still covers the difference.
// - erode() by an empty rectangle gives everywhere; dilate() by an empty region gives nowhere.
//   Sums and differences otherwise follow IEEE: opposite infinities give NaN.
// - Allocation: operations with a BoundingRect argument, the point operations and transform()
//   allocate nothing. subtract() and dilate() with any other argument, and include(), contains()
//   and intersect() with an argument that is no BoundingRect, build one point list through the
//   library allocator and release it before they return, an exception passing included.
//   convexHull(), toString() and clone() allocate their result.
// - include(), contains() and intersect() with a BoundingRect argument have non-virtual inline
//   overloads that give what the virtual forms give, bit for bit: a class derived from
//   BoundingRect that overrides the virtual operations (or isEmpty()) is reached through a
//   BoundingRect& as it is through a BoundingRegionBase&.

#include <zir/core/ZIRCoreExport.h>
#include <zir/core/detail/ExactType.h>
#include <zir/core/detail/IeeeEqual.h>
#include <zir/core/detail/RectCorners.h>
#include <zir/core/math/Matrix.h>
#include <zir/core/math/Vector.h>
#include <zir/core/math/region_2d/BoundingRegionBase.h>
#include <zir/core/math/region_2d/PointList.h>
#include <zir/core/memory/ZIRString.h>

#include <cmath>
#include <limits>

namespace ZIR {

class ZIR_CORE_EXPORT BoundingRect : public BoundingRegionBase {
public:
    // Nowhere.
    BoundingRect()
        : minimum_(std::numeric_limits<float>::infinity()),
          maximum_(-std::numeric_limits<float>::infinity()) {}
    // The smallest rectangle holding a and b, in either order; a NaN coordinate of one of them is
    // ignored, and NaN in the same coordinate of both leaves that axis empty.
    BoundingRect(const float2& a, const float2& b) { detail::span(a, b, minimum_, maximum_); }
    BoundingRect(const BoundingRect&) = default;
    BoundingRect& operator=(const BoundingRect&) = default;
    ~BoundingRect() override = default;

    // Everywhere.
    static BoundingRect infinitePlane() {
        const float inf = std::numeric_limits<float>::infinity();
        return BoundingRect(float2(-inf, -inf), float2(inf, inf));
    }

    const float2& minimum() const { return minimum_; }
    const float2& maximum() const { return maximum_; }
    // maximum - minimum, unclamped: nowhere has width -inf.
    float width() const { return maximum_.x - minimum_.x; }
    float height() const { return maximum_.y - minimum_.y; }
    // 0 for empty, degenerate and NaN rectangles; +inf for everywhere.
    float area() const {
        if (maximum_.x > minimum_.x && maximum_.y > minimum_.y)
            return (maximum_.y - minimum_.y) * (maximum_.x - minimum_.x);
        return 0.0f;
    }

    BoundingRect* clone() const override;
    bool isEmpty() const override { return cornersEmpty(); }
    void makeNowhere() override { setNowhere(); }
    void makeEverywhere() override { *this = infinitePlane(); }
    inline void include(const BoundingRegionBase& region) override;
    inline void include(const BoundingRect& rect);
    void include(const float2& point) override {
        detail::lowerToward(minimum_, point);
        detail::raiseToward(maximum_, point);
    }
    inline bool contains(const BoundingRegionBase& region) const override;
    inline bool contains(const BoundingRect& rect) const;
    bool contains(const float2& point) const override {
        // All four comparisons, without branches: the answer is hard to predict.
        return (point.x >= minimum_.x) & (point.y >= minimum_.y) & (maximum_.x >= point.x) &
               (maximum_.y >= point.y);
    }
    inline void intersect(const BoundingRegionBase& region) override;
    inline void intersect(const BoundingRect& rect);
    void subtract(const BoundingRegionBase& region) override;
    void dilate(const BoundingRegionBase& region) override;
    inline void erode(const BoundingRect& rect) override;
    void transform(const float2x2& matrix) override;
    void translate(const float2& offset) override {
        minimum_ = offset + minimum_;
        maximum_ = offset + maximum_;
    }
    // Empty for an empty rectangle, else the corners (min.x, min.y), (max.x, min.y), (max.x, max.y),
    // (min.x, max.y), repeated ones included.
    PointList convexHull() const override;
    BoundingRect boundingRect() const override { return *this; }
    teRepresentation representation() const override { return eRepresentationRect; }
    // "Empty", or "min.x, min.y   max.x, max.y   " with six significant digits.
    String toString() const override;

private:
    static bool ContainsNaN(float2 v) { return std::isnan(v.x) || std::isnan(v.y); }
    // Nowhere grown toward every point of hull, in order: nowhere for an empty list.
    static BoundingRect rectFromHull(const PointList& hull);

    // The rectangle behind region when it is a BoundingRect (or derives from one), else null.
    static const BoundingRect* asRect(const BoundingRegionBase& region) {
        if (isExactlyRect(region))
            return static_cast<const BoundingRect*>(&region);
        return derivedRect(region);
    }
    // The same for any other class, by dynamic_cast in the library: the header asks no run-time
    // type information of the code that includes it (clients built with -fno-rtti).
    static const BoundingRect* derivedRect(const BoundingRegionBase& region);
    // True when region is a BoundingRect and no subclass; a false answer only takes the general
    // path, which gives the same result.
    static bool isExactlyRect(const BoundingRegionBase& region) {
        return detail::isExactly<BoundingRect>(region);
    }
    // rectFromHull(region.convexHull()), for any region; for exactly a BoundingRect (not a subclass,
    // which may list its hull in its own way) from its corners, without building the list.
    static BoundingRect hullBoundsOf(const BoundingRegionBase& region);
    bool cornersEmpty() const { return detail::cornersEmpty(minimum_, maximum_); }
    void setNowhere() {
        minimum_ = float2(std::numeric_limits<float>::infinity());
        maximum_ = float2(-std::numeric_limits<float>::infinity());
    }

    float2 minimum_;
    float2 maximum_;
};

// The virtual forms are inline, and call this object's own operations virtually: for an object
// whose type the compiler knows they are direct calls, and a loop keeps its corners in registers.
// The overloads for a BoundingRect argument test whether this rectangle (and, for intersect, the
// argument) is exactly a BoundingRect, a dynamic type test that compilers fold away for locals and
// temporaries; if so they work on the corners directly, in SSE registers where the compiler allows
// (detail/RectCorners.h), and otherwise they call the virtual form.
inline void BoundingRect::include(const BoundingRegionBase& region) {
    if (const BoundingRect* rect = asRect(region)) {
        detail::includeCorners(minimum_, maximum_, rect->minimum_, rect->maximum_);
    } else if (cornersEmpty()) {
        const BoundingRect bounds = hullBoundsOf(region);
        detail::assignCorners(minimum_, maximum_, bounds.minimum_, bounds.maximum_);
    } else if (!region.isEmpty()) {
        for (const float2& point : region.convexHull())
            include(point);
    }
}

// What the virtual form gives. For a rectangle that is exactly a BoundingRect that is includeCorners,
// whatever rect's own class (the virtual form takes any rectangle by its corners); a subclass may
// override the virtual form. Neither branch lets the object's address escape when its type is
// known (the virtual call is then a direct one), so for a local the test folds away.
inline void BoundingRect::include(const BoundingRect& rect) {
    if (isExactlyRect(*this))
        detail::includeCorners(minimum_, maximum_, rect.minimum_, rect.maximum_);
    else
        include(static_cast<const BoundingRegionBase&>(rect));
}

// Both corners of a rectangle argument are tested, whether it is empty or not: only everywhere
// contains nowhere.
inline bool BoundingRect::contains(const BoundingRegionBase& region) const {
    if (const BoundingRect* rect = asRect(region)) {
        if (isExactlyRect(*this))
            return detail::containsCorners(minimum_, maximum_, rect->minimum_, rect->maximum_);
        return contains(rect->minimum_) && contains(rect->maximum_);
    }
    for (const float2& point : region.convexHull())
        if (!contains(point))
            return false;
    return true;
}

inline bool BoundingRect::contains(const BoundingRect& rect) const {
    if (isExactlyRect(*this))
        return detail::containsCorners(minimum_, maximum_, rect.minimum_, rect.maximum_);
    return contains(static_cast<const BoundingRegionBase&>(rect));
}

// Disjoint rectangles leave an empty rectangle that is not the canonical nowhere.
inline void BoundingRect::intersect(const BoundingRegionBase& region) {
    if (region.isEmpty()) {
        makeNowhere();
        return;
    }
    if (cornersEmpty())
        return;
    if (const BoundingRect* rect = asRect(region)) {
        detail::lowerToward(maximum_, rect->maximum_);
        detail::raiseToward(minimum_, rect->minimum_);
    } else {
        const BoundingRect bounds = hullBoundsOf(region);
        detail::lowerToward(maximum_, bounds.maximum_);
        detail::raiseToward(minimum_, bounds.minimum_);
    }
}

// The argument's own isEmpty() decides here, so both must be exactly BoundingRect.
inline void BoundingRect::intersect(const BoundingRect& rect) {
    if (isExactlyRect(*this) && isExactlyRect(rect))
        detail::intersectCorners(minimum_, maximum_, rect.minimum_, rect.maximum_);
    else
        intersect(static_cast<const BoundingRegionBase&>(rect));
}

inline void BoundingRect::erode(const BoundingRect& rect) {
    if (rect.isEmpty()) {
        *this = infinitePlane();
        return;
    }
    minimum_ = minimum_ - rect.minimum_;
    maximum_ = maximum_ - rect.maximum_;
}

// Corner by corner, IEEE equality: +0 equals -0, a NaN corner equals nothing.
inline bool operator==(const BoundingRect& a, const BoundingRect& b) {
    return detail::ieeeEqual(a.minimum().x, b.minimum().x) &&
           detail::ieeeEqual(a.minimum().y, b.minimum().y) &&
           detail::ieeeEqual(a.maximum().x, b.maximum().x) && detail::ieeeEqual(a.maximum().y, b.maximum().y);
}

inline bool operator!=(const BoundingRect& a, const BoundingRect& b) {
    return !(a == b);
}

} // namespace ZIR

#endif
