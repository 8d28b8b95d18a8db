#ifndef ZIR_CORE_MATH_REGION_2D_BOUNDINGREGION_H
#define ZIR_CORE_MATH_REGION_2D_BOUNDINGREGION_H

// BoundingRegion: a region value that owns one region of any kind on the heap and forwards every
// operation to it, giving the polymorphic regions deep-copy value semantics.
//
// - Without an internal region the wrapper is nowhere and costs no heap memory; copying it then
//   allocates nothing. Every other copy makes exactly one allocation, the clone of the region.
// - A mutating operation on a wrapper without a region first creates a nowhere BoundingRect (with
//   ZIR_NEW) and works on it; makeNowhere() releases the region instead of forwarding.
// - Without a region the queries answer: isEmpty() true, contains() false, representation()
//   eRepresentationGeneric, boundingRect() nowhere, convexHull() empty, toString() "[]".
// - Allocation failures propagate as the memory layer reports them. A failed operation leaves the
//   wrapper as it was (a region created for it is released again), a failed copy assignment leaves
//   the left operand unchanged and a failed copy leaves nothing.
// - The internal region is never shared: a wrapper and its copy may be used on different threads.

#include <zir/core/ZIRCoreExport.h>
#include <zir/core/math/Matrix.h>
#include <zir/core/math/Vector.h>
#include <zir/core/math/region_2d/BoundingRect.h>
#include <zir/core/math/region_2d/BoundingRegionBase.h>
#include <zir/core/math/region_2d/PointList.h>
#include <zir/core/memory/ZIRString.h>

namespace ZIR {

class ZIR_CORE_EXPORT BoundingRegion : public BoundingRegionBase {
public:
    BoundingRegion() : pInternalRegion_(nullptr) {}
    // Holds a new BoundingRect(a, b).
    BoundingRegion(const float2& a, const float2& b);
    BoundingRegion(const BoundingRegion& other);
    BoundingRegion& operator=(const BoundingRegion& other);
    ~BoundingRegion() override;

    BoundingRegion* clone() const override;
    bool isEmpty() const override;
    void makeNowhere() override;
    void makeEverywhere() override;
    void include(const BoundingRegionBase& region) override;
    void include(const float2& point) override;
    bool contains(const BoundingRegionBase& region) const override;
    bool contains(const float2& point) const override;
    void intersect(const BoundingRegionBase& region) override;
    void subtract(const BoundingRegionBase& region) override;
    void dilate(const BoundingRegionBase& region) override;
    void erode(const BoundingRect& rect) override;
    void transform(const float2x2& matrix) override;
    void translate(const float2& offset) override;
    PointList convexHull() const override;
    BoundingRect boundingRect() const override;
    teRepresentation representation() const override;
    String toString() const override;

private:
    explicit BoundingRegion(const BoundingRect& rect);

    // The internal region, a nowhere BoundingRect created first when there is none.
    BoundingRegionBase& internalRegion();

    BoundingRegionBase* pInternalRegion_;
};

// Both empty, or each contains the other (so two wrappers of equal rectangles are equal, and any
// two empty wrappers are, whatever corners they hold).
ZIR_CORE_EXPORT bool operator==(const BoundingRegion& a, const BoundingRegion& b);
ZIR_CORE_EXPORT bool operator!=(const BoundingRegion& a, const BoundingRegion& b);

} // namespace ZIR

#endif
