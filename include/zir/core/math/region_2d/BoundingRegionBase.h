#ifndef ZIR_CORE_MATH_REGION_2D_BOUNDINGREGIONBASE_H
#define ZIR_CORE_MATH_REGION_2D_BOUNDINGREGIONBASE_H

// BoundingRegionBase: the interface of every region of the float plane. The operations
// over-approximate: where the exact result is no region of the implementing kind, the result
// covers it. Nowhere (the empty region) and everywhere (the infinite plane) are ordinary values.
//
// - The virtual operations keep the order in which they are declared here; it is their slot order
//   and part of the binary interface.
// - clone() returns a new copy, made with ZIR_NEW, that the caller owns and releases with
//   ZIR_DELETE; it throws on allocation failure and never returns null.
// - inset()/outset() need both components >= 0 (NaN fails too): otherwise a ZIR_ASSERT throws
//   InternalException and the region is unchanged. They erode/dilate by [-v, v] through the
//   virtual slots, so every subclass reaches its own erode() and dilate().
// - representation() tells a rectangle from any other kind; a subclass that is not a BoundingRect
//   answers eRepresentationRect only when its point set is exactly its boundingRect().
// - Nothing is locked: const operations may run concurrently, mutations need exclusive use.

#include <zir/core/ZIRCoreExport.h>
#include <zir/core/math/Matrix.h>
#include <zir/core/math/Vector.h>
#include <zir/core/math/region_2d/PointList.h>
#include <zir/core/memory/ZIRString.h>

#include <iosfwd>

namespace ZIR {

class BoundingRect;

class ZIR_CORE_EXPORT BoundingRegionBase {
public:
    enum teRepresentation { eRepresentationRect = 0, eRepresentationGeneric = 1 };

    BoundingRegionBase() = default;
    BoundingRegionBase(const BoundingRegionBase&) = default;
    // A region base has no state of its own: assignment changes nothing.
    BoundingRegionBase& operator=(const BoundingRegionBase&) { return *this; }
    virtual ~BoundingRegionBase() = default;

    virtual BoundingRegionBase* clone() const = 0;
    virtual bool isEmpty() const = 0;
    virtual void makeNowhere() = 0;
    virtual void makeEverywhere() = 0;
    virtual void include(const BoundingRegionBase& region) = 0;
    virtual void include(const float2& point) = 0;
    virtual bool contains(const BoundingRegionBase& region) const = 0;
    virtual bool contains(const float2& point) const = 0;
    virtual void intersect(const BoundingRegionBase& region) = 0;
    virtual void subtract(const BoundingRegionBase& region) = 0;
    virtual void dilate(const BoundingRegionBase& region) = 0;
    virtual void erode(const BoundingRect& rect) = 0;
    virtual void transform(const float2x2& matrix) = 0;
    virtual void outset(const float2& vOutset);
    virtual void inset(const float2& vInset);
    virtual void translate(const float2& offset) = 0;
    virtual PointList convexHull() const = 0;
    virtual BoundingRect boundingRect() const = 0;
    virtual teRepresentation representation() const;
    virtual String toString() const = 0;
};

// Inserts region.toString() whole: the stream's width, fill and adjustment apply to all of it.
ZIR_CORE_EXPORT std::ostream& operator<<(std::ostream& os, const BoundingRegionBase& region);

} // namespace ZIR

#endif
