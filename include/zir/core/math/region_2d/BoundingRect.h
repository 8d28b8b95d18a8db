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
// - include(), contains() and intersect() with a BoundingRect argument (a derived one included)
//   have non-virtual overloads, inline and without the dynamic type test; a rectangle passed as a
//   BoundingRegionBase& reaches the virtual forms. Both give the same result for a BoundingRect.
//   The overloads work on the corners of both rectangles alone, so a class derived from
//   BoundingRect that overrides the virtual forms (or isEmpty()) is reached through them when it
//   is called as itself or through a BoundingRegionBase&, not through a BoundingRect&.

#include <zir/core/ZIRCoreExport.h>
#include <zir/core/math/Matrix.h>
#include <zir/core/math/Vector.h>
#include <zir/core/math/region_2d/BoundingRegionBase.h>
#include <zir/core/math/region_2d/PointList.h>
#include <zir/core/memory/ZIRString.h>

#include <cmath>
#include <limits>
#include <typeinfo>

namespace ZIR {

class ZIR_CORE_EXPORT BoundingRect : public BoundingRegionBase {
public:
    // Nowhere.
    BoundingRect()
        : minimum_(std::numeric_limits<float>::infinity()),
          maximum_(-std::numeric_limits<float>::infinity()) {}
    // The smallest rectangle holding a and b, in either order; a NaN coordinate of one of them is
    // ignored, and NaN in the same coordinate of both leaves that axis empty.
    BoundingRect(const float2& a, const float2& b)
        : minimum_(lowest(orIfNaN(a, std::numeric_limits<float>::infinity()), b)),
          maximum_(highest(orIfNaN(a, -std::numeric_limits<float>::infinity()), b)) {}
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
    void makeNowhere() override {
        minimum_ = float2(std::numeric_limits<float>::infinity());
        maximum_ = float2(-std::numeric_limits<float>::infinity());
    }
    void makeEverywhere() override { *this = infinitePlane(); }
    void include(const BoundingRegionBase& region) override;
    void include(const BoundingRect& rect);
    void include(const float2& point) override {
        lowerToward(minimum_, point);
        raiseToward(maximum_, point);
    }
    bool contains(const BoundingRegionBase& region) const override;
    bool contains(const BoundingRect& rect) const;
    bool contains(const float2& point) const override {
        // All four comparisons, without branches: the answer is hard to predict.
        return (point.x >= minimum_.x) & (point.y >= minimum_.y) & (maximum_.x >= point.x) &
               (maximum_.y >= point.y);
    }
    void intersect(const BoundingRegionBase& region) override;
    void intersect(const BoundingRect& rect);
    void subtract(const BoundingRegionBase& region) override;
    void dilate(const BoundingRegionBase& region) override;
    void erode(const BoundingRect& rect) override;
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
        if (typeid(region) == typeid(BoundingRect))
            return static_cast<const BoundingRect*>(&region);
        return dynamic_cast<const BoundingRect*>(&region);
    }
    bool cornersEmpty() const { return (minimum_.x > maximum_.x) | (minimum_.y > maximum_.y); }

    // f takes c's component where c is smaller (lower) or greater (raise); a NaN on either side
    // keeps f, and so do equal values (+0 and -0 included). Written as selections, not as
    // conditional stores, so that they compile to min/max instructions.
    static float2 lowest(const float2& f, const float2& c) {
        return float2(c.x < f.x ? c.x : f.x, c.y < f.y ? c.y : f.y);
    }
    static float2 highest(const float2& f, const float2& c) {
        return float2(f.x < c.x ? c.x : f.x, f.y < c.y ? c.y : f.y);
    }
    // v with a NaN component replaced by r: nowhere lowered or raised toward v, written without a
    // comparison with an infinity, which compilers turn into a branch.
    static float2 orIfNaN(const float2& v, float r) {
        return float2(v.x == v.x ? v.x : r, v.y == v.y ? v.y : r);
    }
    static void lowerToward(float2& f, const float2& c) { f = lowest(f, c); }
    static void raiseToward(float2& f, const float2& c) { f = highest(f, c); }

    // The rectangle cases of include, contains and intersect, with this object's own operations.
    // Each corner is taken from one of three values, so that a loop of includes keeps the corners
    // in registers (a copy of whole corners makes compilers keep them in memory instead).
    void includeRect(const BoundingRect& rect) {
        const bool take = cornersEmpty(), keep = !take && rect.cornersEmpty();
        const float2 lo = take || keep ? (take ? rect.minimum_ : minimum_) : lowest(minimum_, rect.minimum_);
        const float2 hi = take || keep ? (take ? rect.maximum_ : maximum_) : highest(maximum_, rect.maximum_);
        minimum_ = lo;
        maximum_ = hi;
    }
    bool containsRect(const BoundingRect& rect) const {
        const float2 &lo = rect.minimum_, &hi = rect.maximum_;
        return (lo.x >= minimum_.x) & (lo.y >= minimum_.y) & (maximum_.x >= lo.x) & (maximum_.y >= lo.y) &
               (hi.x >= minimum_.x) & (hi.y >= minimum_.y) & (maximum_.x >= hi.x) & (maximum_.y >= hi.y);
    }
    // As selections, so that a loop of them can be vectorised: nowhere for an empty argument, this
    // rectangle when it is empty, else the common part.
    void intersectRect(const BoundingRect& rect) {
        const bool rectEmpty = rect.cornersEmpty(), keep = cornersEmpty();
        const float inf = std::numeric_limits<float>::infinity();
        const float2 lo = highest(minimum_, rect.minimum_), hi = lowest(maximum_, rect.maximum_);
        minimum_ = float2(rectEmpty ? inf
                          : keep    ? minimum_.x
                                    : lo.x,
                          rectEmpty ? inf
                          : keep    ? minimum_.y
                                    : lo.y);
        maximum_ = float2(rectEmpty ? -inf
                          : keep    ? maximum_.x
                                    : hi.x,
                          rectEmpty ? -inf
                          : keep    ? maximum_.y
                                    : hi.y);
    }

    // The paths for regions that are no BoundingRect: they work on region.convexHull().
    void includeHull(const BoundingRegionBase& region);
    bool containsHull(const BoundingRegionBase& region) const;
    void intersectHull(const BoundingRegionBase& region);

    float2 minimum_;
    float2 maximum_;
};

inline void BoundingRect::include(const BoundingRegionBase& region) {
    if (const BoundingRect* rect = asRect(region))
        includeRect(*rect);
    else
        includeHull(region);
}

inline void BoundingRect::include(const BoundingRect& rect) {
    includeRect(rect);
}

// Both corners of a rectangle argument are tested, whether it is empty or not: only everywhere
// contains nowhere.
inline bool BoundingRect::contains(const BoundingRegionBase& region) const {
    if (const BoundingRect* rect = asRect(region))
        return contains(rect->minimum_) && contains(rect->maximum_);
    return containsHull(region);
}

inline bool BoundingRect::contains(const BoundingRect& rect) const {
    return containsRect(rect);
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
        lowerToward(maximum_, rect->maximum_);
        raiseToward(minimum_, rect->minimum_);
    } else {
        intersectHull(region);
    }
}

inline void BoundingRect::intersect(const BoundingRect& rect) {
    intersectRect(rect);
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
    return a.minimum().x == b.minimum().x && a.minimum().y == b.minimum().y &&
           a.maximum().x == b.maximum().x && a.maximum().y == b.maximum().y;
}

inline bool operator!=(const BoundingRect& a, const BoundingRect& b) {
    return !(a == b);
}

} // namespace ZIR

#endif
