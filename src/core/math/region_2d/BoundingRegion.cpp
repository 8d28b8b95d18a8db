#include <zir/core/math/region_2d/BoundingRegion.h>

#include <zir/core/memory/ZIRMemory.h>

namespace ZIR {

BoundingRegion::BoundingRegion(const float2& a, const float2& b)
    : pInternalRegion_(ZIR_NEW BoundingRect(a, b)) {}

BoundingRegion::BoundingRegion(const BoundingRect& rect) : pInternalRegion_(ZIR_NEW BoundingRect(rect)) {}

BoundingRegion::BoundingRegion(const BoundingRegion& other)
    : BoundingRegionBase(other),
      pInternalRegion_(other.pInternalRegion_ != nullptr ? other.pInternalRegion_->clone() : nullptr) {}

// The copy is made before anything is released, so a failing clone leaves this wrapper as it was.
BoundingRegion& BoundingRegion::operator=(const BoundingRegion& other) {
    if (this == &other)
        return *this;
    BoundingRegionBase* copy = other.pInternalRegion_ != nullptr ? other.pInternalRegion_->clone() : nullptr;
    ZIR_DELETE(pInternalRegion_);
    pInternalRegion_ = copy;
    return *this;
}

BoundingRegion::~BoundingRegion() {
    ZIR_DELETE(pInternalRegion_);
}

BoundingRegionBase& BoundingRegion::internalRegion() {
    if (pInternalRegion_ == nullptr)
        pInternalRegion_ = ZIR_NEW BoundingRect();
    return *pInternalRegion_;
}

// ZIR_NEW never yields null, and a copy that throws releases the new block before it passes on.
BoundingRegion* BoundingRegion::clone() const {
    return ZIR_NEW BoundingRegion(*this);
}

bool BoundingRegion::isEmpty() const {
    return pInternalRegion_ == nullptr || pInternalRegion_->isEmpty();
}

void BoundingRegion::makeNowhere() {
    ZIR_DELETE(pInternalRegion_);
    pInternalRegion_ = nullptr;
}

void BoundingRegion::makeEverywhere() {
    internalRegion().makeEverywhere();
}

void BoundingRegion::include(const BoundingRegionBase& region) {
    internalRegion().include(region);
}

void BoundingRegion::include(const float2& point) {
    internalRegion().include(point);
}

bool BoundingRegion::contains(const BoundingRegionBase& region) const {
    return pInternalRegion_ != nullptr && pInternalRegion_->contains(region);
}

bool BoundingRegion::contains(const float2& point) const {
    return pInternalRegion_ != nullptr && pInternalRegion_->contains(point);
}

void BoundingRegion::intersect(const BoundingRegionBase& region) {
    internalRegion().intersect(region);
}

void BoundingRegion::subtract(const BoundingRegionBase& region) {
    internalRegion().subtract(region);
}

void BoundingRegion::dilate(const BoundingRegionBase& region) {
    internalRegion().dilate(region);
}

void BoundingRegion::erode(const BoundingRect& rect) {
    internalRegion().erode(rect);
}

void BoundingRegion::transform(const float2x2& matrix) {
    internalRegion().transform(matrix);
}

void BoundingRegion::translate(const float2& offset) {
    internalRegion().translate(offset);
}

PointList BoundingRegion::convexHull() const {
    return pInternalRegion_ != nullptr ? pInternalRegion_->convexHull() : PointList();
}

BoundingRect BoundingRegion::boundingRect() const {
    return pInternalRegion_ != nullptr ? pInternalRegion_->boundingRect() : BoundingRect();
}

BoundingRegionBase::teRepresentation BoundingRegion::representation() const {
    return pInternalRegion_ != nullptr ? pInternalRegion_->representation() : eRepresentationGeneric;
}

String BoundingRegion::toString() const {
    return pInternalRegion_ != nullptr ? pInternalRegion_->toString() : String("[]");
}

bool operator==(const BoundingRegion& a, const BoundingRegion& b) {
    if (a.isEmpty() && b.isEmpty())
        return true;
    return a.contains(b) && b.contains(a);
}

bool operator!=(const BoundingRegion& a, const BoundingRegion& b) {
    if (a.isEmpty() && b.isEmpty())
        return false;
    return !a.contains(b) || !b.contains(a);
}

} // namespace ZIR
