// Pixel geometry: the block of pixels a region touches, and the tiles of a block.

#include <zir/core/math/region_2d/PixelGeometry.h>

#include <zir/core/exceptions/Assert.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace ZIR {

namespace {

// The pixel plane along one axis: pixel indices [kFirst, kEnd), edges [kFirst, kEnd].
constexpr std::int64_t kFirst = std::numeric_limits<int>::min();
constexpr std::int64_t kEnd = static_cast<std::int64_t>(std::numeric_limits<int>::max()) + 1;
constexpr std::uint64_t kPlaneExtent = static_cast<std::uint64_t>(kEnd - kFirst);

// One axis of a block on the plane: the pixels [first, end), first <= end.
struct Span {
    std::int64_t first;
    std::int64_t end;

    std::uint64_t length() const { return static_cast<std::uint64_t>(end - first); }
};

// The offset is an int, so only the end can lie beyond the plane: the size is cut there.
Span spanOf(int offset, std::size_t size) {
    const std::int64_t first = offset;
    const std::uint64_t room = static_cast<std::uint64_t>(kEnd - first);
    const std::uint64_t length = std::min<std::uint64_t>(size, room);
    return Span{first, first + static_cast<std::int64_t>(length)};
}

Span xSpan(const IntegerRect& block) {
    return spanOf(block.offset().x, block.width());
}
Span ySpan(const IntegerRect& block) {
    return spanOf(block.offset().y, block.height());
}

// [lo, hi] cut to the plane along one axis, as [a, b], or false when nothing is left: crossed or
// NaN edges, or beyond the plane. Everything is exact in double: the edges are floats and the cut
// values are powers of two.
bool onPlane(float lo, float hi, double& a, double& b) {
    if (!(lo <= hi)) // empty, or a NaN edge
        return false;
    a = std::max(static_cast<double>(lo), static_cast<double>(kFirst));
    b = std::min(static_cast<double>(hi), static_cast<double>(kEnd));
    return a <= b;
}

// The pixels that [lo, hi] touches along one axis, floor(a) to ceil(b) - 1, or false for none.
bool touchedSpan(float lo, float hi, Span& span) {
    double a = 0, b = 0;
    if (!onPlane(lo, hi, a, b))
        return false;
    double first = std::floor(a);
    double end = std::ceil(b);
    if (end == first) { // no extent, on a grid line: the pixel after it, before it at the plane's end
        if (first < static_cast<double>(kEnd))
            end = first + 1.0;
        else
            first = end - 1.0;
    }
    span = Span{static_cast<std::int64_t>(first), static_cast<std::int64_t>(end)};
    return true;
}

// The pixels wholly inside [lo, hi] along one axis, ceil(a) to floor(b) - 1, or false for none.
bool innerSpan(float lo, float hi, Span& span) {
    double a = 0, b = 0;
    if (!onPlane(lo, hi, a, b))
        return false;
    const double first = std::ceil(a), end = std::floor(b);
    if (!(first < end)) // fewer than two grid lines inside: no whole pixel
        return false;
    span = Span{static_cast<std::int64_t>(first), static_cast<std::int64_t>(end)};
    return true;
}

// Integers on the plane as floats, rounded down or up where a float cannot hold them exactly.
float floatAtOrBelow(std::int64_t v) {
    float f = static_cast<float>(v);
    if (static_cast<std::int64_t>(f) > v)
        f = std::nextafter(f, -std::numeric_limits<float>::infinity());
    return f;
}
float floatAtOrAbove(std::int64_t v) {
    float f = static_cast<float>(v);
    if (static_cast<std::int64_t>(f) < v)
        f = std::nextafter(f, std::numeric_limits<float>::infinity());
    return f;
}

// The number of tiles of `tile` pixels (at least 1) along the pixels [first, end).
std::uint64_t tileCount(std::int64_t first, std::int64_t end, std::uint64_t tile) {
    const std::uint64_t extent = static_cast<std::uint64_t>(end - first);
    return extent / tile + (extent % tile != 0 ? 1 : 0);
}

IntegerRect blockOf(const Span& x, const Span& y) {
    return IntegerRect(int2(static_cast<int>(x.first), static_cast<int>(y.first)),
                       size2(static_cast<std::size_t>(x.length()), static_cast<std::size_t>(y.length())));
}

// The block of the spans that spanOf finds along both axes, IntegerRect() when either has none.
template <bool (*spanOf)(float, float, Span&)> IntegerRect blockAlongBothAxes(const BoundingRect& rect) {
    Span x{0, 0}, y{0, 0};
    if (!spanOf(rect.minimum().x, rect.maximum().x, x) || !spanOf(rect.minimum().y, rect.maximum().y, y))
        return IntegerRect();
    return blockOf(x, y);
}

} // namespace

IntegerRect pixelPlane() {
    return blockOf(Span{kFirst, kEnd}, Span{kFirst, kEnd});
}

IntegerRect pixelBlockOf(const BoundingRegionBase& region) {
    if (region.isEmpty())
        return IntegerRect();
    return pixelBlockOf(region.boundingRect());
}

IntegerRect pixelBlockOf(const BoundingRect& rect) {
    return blockAlongBothAxes<touchedSpan>(rect);
}

IntegerRect innerPixelBlockOf(const BoundingRegionBase& region) {
    if (region.isEmpty())
        return IntegerRect();
    return innerPixelBlockOf(region.boundingRect());
}

IntegerRect innerPixelBlockOf(const BoundingRect& rect) {
    return blockAlongBothAxes<innerSpan>(rect);
}

BoundingRect boundingRectOf(const IntegerRect& block) {
    if (block.isEmpty())
        return BoundingRect();
    const Span x = xSpan(block), y = ySpan(block);
    return BoundingRect(float2(floatAtOrBelow(x.first), floatAtOrBelow(y.first)),
                        float2(floatAtOrAbove(x.end), floatAtOrAbove(y.end)));
}

IntegerRect intersection(const IntegerRect& a, const IntegerRect& b) {
    const auto overlap = [](const Span& p, const Span& q) {
        const std::int64_t first = std::max(p.first, q.first);
        return Span{first, std::max(first, std::min(p.end, q.end))};
    };
    return blockOf(overlap(xSpan(a), xSpan(b)), overlap(ySpan(a), ySpan(b)));
}

IntegerRect coveringBlock(const IntegerRect& a, const IntegerRect& b) {
    if (a.isEmpty())
        return b;
    if (b.isEmpty())
        return a;
    const auto cover = [](const Span& p, const Span& q) {
        return Span{std::min(p.first, q.first), std::max(p.end, q.end)};
    };
    return blockOf(cover(xSpan(a), xSpan(b)), cover(ySpan(a), ySpan(b)));
}

bool containsPixel(const IntegerRect& block, const int2& pixel) {
    const Span x = xSpan(block), y = ySpan(block);
    return x.first <= pixel.x && pixel.x < x.end && y.first <= pixel.y && pixel.y < y.end;
}

bool containsBlock(const IntegerRect& outer, const IntegerRect& inner) {
    if (inner.isEmpty())
        return true;
    if (outer.isEmpty())
        return false;
    const auto within = [](const Span& o, const Span& i) { return o.first <= i.first && i.end <= o.end; };
    return within(xSpan(outer), xSpan(inner)) && within(ySpan(outer), ySpan(inner));
}

std::uint64_t pixelCount(const IntegerRect& block) {
    const std::uint64_t w = xSpan(block).length(), h = ySpan(block).length();
    if (w == kPlaneExtent && h == kPlaneExtent)
        return std::numeric_limits<std::uint64_t>::max();
    return w * h; // below 2^64 once one factor is below 2^32
}

std::int64_t rightEdge(const IntegerRect& block) {
    return xSpan(block).end;
}

std::int64_t bottomEdge(const IntegerRect& block) {
    return ySpan(block).end;
}

TileRange tiles(const IntegerRect& block, const size2& tileSize) {
    ZIR_ASSERT(tileSize.x > 0 && tileSize.y > 0);
    if (block.isEmpty())
        return TileRange();
    const Span x = xSpan(block), y = ySpan(block);
    return TileRange(x.first, x.end, y.first, y.end, tileSize.x, tileSize.y);
}

std::size_t TileRange::size() const {
    if (empty())
        return 0;
    const std::uint64_t columns = tileCount(begin_.firstX_, begin_.endX_, begin_.tileWidth_);
    const std::uint64_t rows = tileCount(begin_.y_, begin_.endY_, begin_.tileHeight_);
    if (columns == kPlaneExtent && rows == kPlaneExtent)
        return std::numeric_limits<std::size_t>::max();
    return static_cast<std::size_t>(columns * rows); // below 2^64 once one factor is below 2^32
}

// Column i % columns of row i / columns. Neither step overflows: a tile that starts in the block
// starts less than its extent (at most 2^32) from the block's first pixel.
IntegerRect TileRange::operator[](std::size_t i) const {
    ZIR_ASSERT(i < size());
    const std::uint64_t columns = tileCount(begin_.firstX_, begin_.endX_, begin_.tileWidth_);
    Iterator at = begin_;
    at.x_ += static_cast<std::int64_t>((i % columns) * begin_.tileWidth_);
    at.y_ += static_cast<std::int64_t>((i / columns) * begin_.tileHeight_);
    return *at;
}

} // namespace ZIR
