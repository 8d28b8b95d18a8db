// BoundingRect's out-of-line operations: region arguments, transform, hull, subtraction, text.

#include <zir/core/math/region_2d/BoundingRect.h>

#include <zir/core/memory/ZIRMemory.h>

#include "core/TextStream.h"

#include <cmath>
#include <cstddef>

namespace ZIR {

namespace {

// The four corners in hull order, as convexHull() lists them for a non-empty rectangle.
void cornersOf(const BoundingRect& rect, float2 (&corners)[4]) {
    const float2& lo = rect.minimum();
    const float2& hi = rect.maximum();
    corners[0] = lo;
    corners[1] = float2(hi.x, lo.y);
    corners[2] = hi;
    corners[3] = float2(lo.x, hi.y);
}

BoundingRect boundsOf(const float2* points, std::size_t count) {
    BoundingRect bounds;
    for (std::size_t i = 0; i < count; ++i)
        bounds.include(points[i]);
    return bounds;
}

// Row r of matrix * c with the NaN of each product taken as 0; when the sum of two opposite
// infinities is NaN, the term with the larger matrix element wins (ties take the y term).
float guardedRow(const float2x2& matrix, std::size_t r, const float2& c) {
    float a = matrix(r, 0) * c.x;
    if (std::isnan(a))
        a = 0.0f;
    float b = matrix(r, 1) * c.y;
    if (std::isnan(b))
        b = 0.0f;
    float s = a + b;
    if (std::isnan(s))
        s = std::fabs(matrix(r, 0)) > std::fabs(matrix(r, 1)) ? a : b;
    return s;
}

} // namespace

BoundingRect BoundingRect::rectFromHull(const PointList& hull) {
    return boundsOf(hull.data(), hull.size());
}

const BoundingRect* BoundingRect::derivedRect(const BoundingRegionBase& region) {
    return dynamic_cast<const BoundingRect*>(&region);
}

BoundingRect BoundingRect::hullBoundsOf(const BoundingRegionBase& region) {
    if (isExactlyRect(region)) {
        const BoundingRect& rect = static_cast<const BoundingRect&>(region);
        if (rect.BoundingRect::isEmpty())
            return BoundingRect();
        float2 corners[4];
        cornersOf(rect, corners);
        return boundsOf(corners, 4);
    }
    return rectFromHull(region.convexHull());
}

BoundingRect* BoundingRect::clone() const {
    return ZIR_NEW BoundingRect(*this);
}

// Only a rectangular region may be cut away: the bounding rectangle of any other region is larger
// than the region and would remove points that are not in it.
void BoundingRect::subtract(const BoundingRegionBase& region) {
    if (!isExactlyRect(region) && region.representation() != eRepresentationRect)
        return;
    const BoundingRect b = hullBoundsOf(region);
    if (b.cornersEmpty())
        return;

    float2& lo = minimum_;
    float2& hi = maximum_;
    if (lo.x >= b.minimum_.x && b.maximum_.x >= hi.x) {
        if (b.maximum_.y > lo.y && lo.y >= b.minimum_.y)
            lo.y = b.maximum_.y;
        if (hi.y > b.minimum_.y && b.maximum_.y >= hi.y)
            hi.y = b.minimum_.y;
    }
    if (lo.y >= b.minimum_.y && b.maximum_.y >= hi.y) {
        if (b.maximum_.x > lo.x && lo.x >= b.minimum_.x)
            lo.x = b.maximum_.x;
        if (hi.x > b.minimum_.x && b.maximum_.x >= hi.x)
            hi.x = b.minimum_.x;
    }
}

void BoundingRect::dilate(const BoundingRegionBase& region) {
    const BoundingRect b = hullBoundsOf(region);
    if (b.cornersEmpty()) {
        makeNowhere();
        return;
    }
    minimum_ = b.minimum_ + minimum_;
    maximum_ = b.maximum_ + maximum_;
}

// The image of the four corners; where an infinite corner meets a zero element, or two infinite
// terms cancel, a second pass with guarded products replaces the NaN the plain product gives.
void BoundingRect::transform(const float2x2& matrix) {
    if (cornersEmpty()) {
        makeNowhere();
        return;
    }
    float2 corners[4];
    cornersOf(*this, corners);

    BoundingRect image;
    bool sawNaN = false;
    for (const float2& c : corners) {
        const float2 q = matrix * c;
        if (ContainsNaN(q))
            sawNaN = true;
        image.include(q);
    }
    if (sawNaN) {
        image = BoundingRect();
        for (const float2& c : corners)
            image.include(float2(guardedRow(matrix, 0, c), guardedRow(matrix, 1, c)));
    }
    minimum_ = image.minimum_;
    maximum_ = image.maximum_;
}

PointList BoundingRect::convexHull() const {
    if (cornersEmpty())
        return PointList();
    float2 corners[4];
    cornersOf(*this, corners);
    return PointList(corners, corners + 4);
}

String BoundingRect::toString() const {
    if (cornersEmpty())
        return String("Empty");
    Internal::TextStream os;
    os << minimum_.x << ", " << minimum_.y << "   " << maximum_.x << ", " << maximum_.y << "   ";
    return os.str();
}

} // namespace ZIR
