// BoundingRegionBase: what every region does through its own operations (inset, outset, text).

#include <zir/core/math/region_2d/BoundingRegionBase.h>

#include <zir/core/exceptions/Assert.h>
#include <zir/core/math/region_2d/BoundingRect.h>

#include <ostream>

namespace ZIR {

// Turns a margin per axis into a rectangle around the origin and passes it to the region's own
// dilate or erode: (2, 1) becomes (-2, -1) to (2, 1). Negative or NaN margins fail the assertion.
void BoundingRegionBase::outset(const float2& vOutset) {
    ZIR_ASSERT(vOutset.x >= 0.f && vOutset.y >= 0.f);
    dilate(BoundingRect(float2(vOutset.x * -1.0f, vOutset.y * -1.0f), vOutset));
}

void BoundingRegionBase::inset(const float2& vInset) {
    ZIR_ASSERT(vInset.x >= 0.f && vInset.y >= 0.f);
    erode(BoundingRect(float2(vInset.x * -1.0f, vInset.y * -1.0f), vInset));
}

// BoundingRect::subtract ignores regions that keep this default, unless they are exactly a
// BoundingRect.
BoundingRegionBase::teRepresentation BoundingRegionBase::representation() const {
    return eRepresentationGeneric;
}

std::ostream& operator<<(std::ostream& os, const BoundingRegionBase& region) {
    return os << region.toString();
}

} // namespace ZIR
