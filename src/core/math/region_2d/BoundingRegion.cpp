// BoundingRegion: the owning value of a region, which makes its region when first needed.

#include <zir/core/math/region_2d/BoundingRegion.h>

#include <zir/core/memory/ZIRMemory.h>

namespace ZIR {

namespace {

// Held across an operation that may have to create the internal region first: if the operation
// fails after that, the new region is released again, so that the wrapper is left as it was (no
// region, no block) instead of holding a nowhere rectangle it did not have before.
class CreatedRegionGuard {
public:
    explicit CreatedRegionGuard(BoundingRegionBase*& region) : region_(region), created_(region == nullptr) {}
    ~CreatedRegionGuard() {
        if (created_ && !completed_) {
            ZIR_DELETE(region_);
            region_ = nullptr;
        }
    }
    CreatedRegionGuard(const CreatedRegionGuard&) = delete;
    CreatedRegionGuard& operator=(const CreatedRegionGuard&) = delete;

    void completed() { completed_ = true; }

private:
    BoundingRegionBase*& region_;
    const bool created_;
    bool completed_ = false;
};

} // namespace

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

// The operations with a point, a matrix, an offset or a rectangle cannot fail once the region is
// there; those with a region argument may (the argument's hull is built), so they hold a guard.
void BoundingRegion::makeEverywhere() {
    internalRegion().makeEverywhere();
}

void BoundingRegion::include(const BoundingRegionBase& region) {
    CreatedRegionGuard guard(pInternalRegion_);
    internalRegion().include(region);
    guard.completed();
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
    CreatedRegionGuard guard(pInternalRegion_);
    internalRegion().intersect(region);
    guard.completed();
}

void BoundingRegion::subtract(const BoundingRegionBase& region) {
    CreatedRegionGuard guard(pInternalRegion_);
    internalRegion().subtract(region);
    guard.completed();
}

void BoundingRegion::dilate(const BoundingRegionBase& region) {
    CreatedRegionGuard guard(pInternalRegion_);
    internalRegion().dilate(region);
    guard.completed();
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
    return !(a == b);
}

} // namespace ZIR
