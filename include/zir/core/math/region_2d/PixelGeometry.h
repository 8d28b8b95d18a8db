#ifndef ZIR_CORE_MATH_REGION_2D_PIXELGEOMETRY_H
#define ZIR_CORE_MATH_REGION_2D_PIXELGEOMETRY_H

// Pixel geometry: from a region of the float plane to the block of pixels it touches, or of those
// wholly inside it, and back, operations on pixel blocks (IntegerRect values) and the tiles of a
// block.
//
// The convention, used by every function here:
// - Pixel (i, j) is the closed unit square [i, i + 1] x [j, j + 1] of the region plane: column i
//   grows with x (to the right), row j grows with y (downward in an image). Neighbouring pixels
//   share their borders, as neighbouring BoundingRects do, so a block with offset o and size s
//   covers exactly the closed rectangle [o, o + s], and blocks that meet along an edge map to
//   rectangles that meet along that edge, without a gap and without an overlap.
// - A region touches the pixels whose inside its bounding rectangle meets: along each axis, the
//   rectangle [a, b] touches the pixels floor(a) to ceil(b) - 1. A rectangle without extent on a
//   grid line (a segment or a point, a = b = an integer) meets no inside; it touches the pixel
//   after the line. So every point of the region lies in a pixel of its block, no row or column of
//   the block could be dropped without losing one, and a rectangle that is exactly a block maps to
//   that block.
// - A pixel lies wholly inside a rectangle when its closed square does: along each axis [a, b]
//   holds the pixels ceil(a) to floor(b) - 1, none when that is fewer than one.
// - The pixel plane holds the pixels with int indices, [-2^31, 2^31] as a rectangle. A region is
//   cut to it first: everywhere, half-planes and strips map to blocks that reach its edges, a
//   region beyond it touches no pixel. A block's pixels are those of its offset and size on the
//   plane: a size that reaches past index 2^31 - 1 adds no pixel there.
// - A rectangle with a NaN corner component contains no point (contains() is false for all), so
//   it touches no pixel.
// - Emptiness is IntegerRect's: width or height 0. A function that finds no pixel returns
//   IntegerRect() (offset (0, 0), size (0, 0)); one that is given an empty block says below what
//   it returns, and never changes the fields of a block it returns unchanged.
//
// Nothing here allocates, locks or throws, except tiles() with a tile size of 0 and a tile index
// past the end.

#include <zir/core/ZIRCoreExport.h>
#include <zir/core/math/Vector.h>
#include <zir/core/math/region_2d/BoundingRect.h>
#include <zir/core/math/region_2d/BoundingRegionBase.h>
#include <zir/core/math/region_2d/IntegerRect.h>

#include <cstddef>
#include <cstdint>
#include <iterator>

namespace ZIR {

// The whole pixel plane: offset (-2^31, -2^31), size (2^32, 2^32).
ZIR_CORE_EXPORT IntegerRect pixelPlane();

// The smallest block holding every pixel the region touches (region.boundingRect(), cut to the
// pixel plane); IntegerRect() when it touches none: nowhere, any empty rectangle, a NaN corner
// component, a region beyond the plane.
ZIR_CORE_EXPORT IntegerRect pixelBlockOf(const BoundingRegionBase& region);
// The same for a rectangle, without the virtual calls.
ZIR_CORE_EXPORT IntegerRect pixelBlockOf(const BoundingRect& rect);

// The largest block whose every pixel lies wholly inside the region's bounding rectangle, cut to
// the pixel plane: along each axis, [a, b] holds the pixels ceil(a) to floor(b) - 1, the
// rectangle's pixels rounded in where pixelBlockOf() rounds out, so it is always inside
// pixelBlockOf(region). IntegerRect() when no pixel fits: nowhere, any empty rectangle, a NaN
// corner component, a region that holds no whole pixel along an axis (thinner than a pixel, or as
// wide as one but off the grid), a region beyond the plane. For a region that is not a rectangle
// these are the pixels inside its bounding rectangle, which need not all lie inside the region.
ZIR_CORE_EXPORT IntegerRect innerPixelBlockOf(const BoundingRegionBase& region);
// The same for a rectangle, without the virtual calls.
ZIR_CORE_EXPORT IntegerRect innerPixelBlockOf(const BoundingRect& rect);

// The rectangle a block covers, [offset, offset + size] cut to the plane; nowhere for an empty
// block. Each edge is exact when it is a float (every edge within 2^24 of 0); beyond, the lower
// edges are rounded down and the upper ones up, so the rectangle still covers the block and
// pixelBlockOf() of it is the smallest block of float edges that holds the block.
ZIR_CORE_EXPORT BoundingRect boundingRectOf(const IntegerRect& block);

// The pixels both blocks hold. Along each axis the offset is the larger of the two and the size
// the length of the overlap, 0 where there is none: so the result is empty when either block is,
// and then keeps the offsets and the overlap of the other axis.
ZIR_CORE_EXPORT IntegerRect intersection(const IntegerRect& a, const IntegerRect& b);

// The smallest block holding both. An empty block holds no pixel and is left out: an empty a
// gives b, an empty b gives a, each unchanged.
ZIR_CORE_EXPORT IntegerRect coveringBlock(const IntegerRect& a, const IntegerRect& b);

// Whether the block holds the pixel; false for an empty block.
ZIR_CORE_EXPORT bool containsPixel(const IntegerRect& block, const int2& pixel);

// Whether every pixel of inner is a pixel of outer: true for an empty inner (it has none), false
// for an empty outer and a non-empty inner.
ZIR_CORE_EXPORT bool containsBlock(const IntegerRect& outer, const IntegerRect& inner);

// The number of pixels, 0 for an empty block. A count is at most 2^32 * 2^32 = 2^64 (the whole
// plane), one more than 64 bits hold: that one count reads 2^64 - 1, every other one is exact.
ZIR_CORE_EXPORT std::uint64_t pixelCount(const IntegerRect& block);

// The exclusive right (x) and bottom (y) edges, offset + size cut to the plane: in [-2^31, 2^31].
// An empty block has them too (its offset plus its size).
ZIR_CORE_EXPORT std::int64_t rightEdge(const IntegerRect& block);
ZIR_CORE_EXPORT std::int64_t bottomEdge(const IntegerRect& block);

class TileRange;

// The tiles of block, each at most tileSize; none for an empty block. Both tile extents must be at
// least 1: otherwise a ZIR_ASSERT throws InternalException ("tileSize.x > 0 && tileSize.y > 0").
ZIR_CORE_EXPORT TileRange tiles(const IntegerRect& block, const size2& tileSize);

// The tiles of a block, row by row from the top left: each tile is at most tileSize, clipped to
// the block, and together they hold every pixel of the block exactly once. A lightweight value:
// iterating or indexing allocates nothing and the range may outlive the block it was made from.
// Worker threads can share one range and take tiles by index.
class ZIR_CORE_EXPORT TileRange {
public:
    class Iterator {
    public:
        using iterator_category = std::input_iterator_tag;
        using value_type = IntegerRect;
        using difference_type = std::ptrdiff_t;
        using pointer = const IntegerRect*;
        using reference = IntegerRect;

        Iterator() = default;

        IntegerRect operator*() const {
            return IntegerRect(int2(static_cast<int>(x_), static_cast<int>(y_)),
                               size2(clipped(tileWidth_, endX_ - x_), clipped(tileHeight_, endY_ - y_)));
        }
        // The next tile of the row, or the first of the next row. Tile sizes need not fit an int,
        // so the step is compared with what is left instead of added first.
        Iterator& operator++() {
            if (tileWidth_ < static_cast<std::uint64_t>(endX_ - x_)) {
                x_ += static_cast<std::int64_t>(tileWidth_);
                return *this;
            }
            x_ = firstX_;
            if (tileHeight_ < static_cast<std::uint64_t>(endY_ - y_))
                y_ += static_cast<std::int64_t>(tileHeight_);
            else
                y_ = endY_;
            return *this;
        }
        Iterator operator++(int) {
            Iterator before = *this;
            ++*this;
            return before;
        }
        friend bool operator==(const Iterator& a, const Iterator& b) { return a.x_ == b.x_ && a.y_ == b.y_; }
        friend bool operator!=(const Iterator& a, const Iterator& b) { return !(a == b); }

    private:
        friend class TileRange;
        Iterator(std::int64_t firstX, std::int64_t endX, std::int64_t firstY, std::int64_t endY,
                 std::uint64_t tileWidth, std::uint64_t tileHeight)
            : firstX_(firstX), endX_(endX), endY_(endY), tileWidth_(tileWidth), tileHeight_(tileHeight),
              x_(firstX), y_(firstY) {}
        static std::size_t clipped(std::uint64_t tile, std::int64_t left) {
            return static_cast<std::size_t>(
                tile < static_cast<std::uint64_t>(left) ? tile : static_cast<std::uint64_t>(left));
        }

        // The block's pixels as [first, end) on the plane, the tile size and the current tile.
        std::int64_t firstX_ = 0, endX_ = 0, endY_ = 0;
        std::uint64_t tileWidth_ = 1, tileHeight_ = 1;
        std::int64_t x_ = 0, y_ = 0;
    };
    using iterator = Iterator;
    using const_iterator = Iterator;

    // No tiles.
    TileRange() = default;

    Iterator begin() const { return begin_; }
    Iterator end() const {
        Iterator e = begin_;
        e.x_ = e.firstX_;
        e.y_ = e.endY_;
        return e;
    }
    bool empty() const { return begin_ == end(); }

    // The number of tiles, columns times rows; 0 for no tiles. The whole plane in tiles of 1 x 1
    // has 2^64, one more than a std::size_t holds: that one count reads 2^64 - 1 (its last tile is
    // reached only by walking), every other one is exact. O(1), allocates nothing.
    std::size_t size() const;
    // The i-th tile in walking order, the one that i steps from begin() reach; O(1), allocates
    // nothing, and safe from any number of threads at once (the range is not changed). i must be
    // below size(): otherwise a ZIR_ASSERT throws InternalException ("i < size()").
    IntegerRect operator[](std::size_t i) const;

private:
#if defined(_WIN32) && defined(__GNUC__) && !defined(__clang__)
// GCC takes no attribute on a friend declaration: it says so, and calls tiles() through the DLL's
// import thunk.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wattributes"
#endif
    friend ZIR_CORE_EXPORT TileRange tiles(const IntegerRect& block, const size2& tileSize);
#if defined(_WIN32) && defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif
    // The pixels [firstX, endX) x [firstY, endY), none of them empty, in tiles of the given size.
    TileRange(std::int64_t firstX, std::int64_t endX, std::int64_t firstY, std::int64_t endY,
              std::uint64_t tileWidth, std::uint64_t tileHeight)
        : begin_(firstX, endX, firstY, endY, tileWidth, tileHeight) {}

    Iterator begin_;
};

} // namespace ZIR

#endif
