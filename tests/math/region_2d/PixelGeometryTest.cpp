// Region to pixels and back, the block operations and the tiles, case by case: the convention's
// grid lines, the plane's edges, empty blocks and the values that reach past an int.

#include "PixelTestSupport.h"
#include "RegionTestSupport.h"

#include <zir/core/exceptions/InternalException.h>
#include <zir/core/math/region_2d/BoundingRegion.h>
#include <zir/core/math/region_2d/PixelGeometry.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <limits>
#include <string>
#include <thread>
#include <vector>

using namespace ZIR;
using namespace RegionTest;
using namespace PixelTest;
using PixelTest::show;

namespace {

// Half the side of the pixel plane and its whole side, since int coordinates run from -2^31 to
// 2^31 - 1. Both need a 64-bit size_t.
const std::size_t k2p31 = std::size_t(1) << 31;
const std::size_t k2p32 = std::size_t(1) << 32;
// A power of two, so the float is exact. It lies one past kIntMax and could not be held in an int.
const float kEdge = 2147483648.0f; // 2^31, the far edge of the plane

// One row of a table: the region to convert and the block it must give. A default IntegerRect
// stands for "no pixel".
struct RegionCase {
    const char* what;
    BoundingRect region;
    IntegerRect block;
};

// Each row through the rectangle overload, the region interface and a wrapper around the
// rectangle; then a wrapper without a region (no pixel) and a triangle, whose bounding rectangle
// counts.
template <class BlockOf>
void expectBlocks(BlockOf blockOf, const std::vector<RegionCase>& rows, const IntegerRect& triangleBlock) {
    // The same expected block must come out of all three routes, so a change to one overload that
    // leaves the others behind fails here.
    for (const RegionCase& row : rows) {
        EXPECT_TRUE(sameBlock(blockOf(row.region), row.block)) << row.what;
        // The cast selects the overload for the region interface; without it the static type would
        // pick the rectangle overload again.
        EXPECT_TRUE(sameBlock(blockOf(static_cast<const BoundingRegionBase&>(row.region)), row.block))
            << row.what;
        // Starts without a region and takes the row's rectangle through include, so the empty and
        // NaN rows also go through the wrapper.
        BoundingRegion wrapper;
        wrapper.include(row.region);
        EXPECT_TRUE(sameBlock(blockOf(wrapper), row.block)) << row.what;
    }
    // A wrapper that was never given a region must give the default block, not merely some empty
    // one.
    EXPECT_TRUE(sameBlock(blockOf(BoundingRegion()), IntegerRect()));
    // The corners span x from 0.5 to 4 and y from 0 to 2.5. The block follows that rectangle, so
    // it may hold pixels the triangle itself does not touch.
    EXPECT_TRUE(
        sameBlock(blockOf(Triangle(float2(0.5f, 0), float2(4, 0), float2(0.5f, 2.5f))), triangleBlock));
}

} // namespace

// The expected block starts at the floor of the minimum and ends at the ceiling of the maximum: x
// from 0.5 to 2.5 gives columns 0 to 2, width 3. Where both land on the same grid line, as for the
// point (1, 1), the block still gets one pixel, the one after the line. On the far edge there is
// none after it, so the last pixel is taken.
TEST(PixelGeometry, RegionToPixels) {
    // Rows near the far edge use steps that floats can hold: just below 2^31 they are 128 apart,
    // so kEdge - 256 is exact and equals kIntMax - 255.
    const std::vector<RegionCase> rows = {
        {"a frame is its pixels", R(0, 0, 1920, 1080), B(0, 0, 1920, 1080)},
        {"fractions widen to whole pixels", R(0.5f, 1.25f, 2.5f, 3.75f), B(0, 1, 3, 3)},
        {"negative fractions round away from the block", R(-1.5f, -0.25f, -0.5f, 0.25f), B(-2, -1, 2, 2)},
        {"a point inside a pixel", R(3.5f, 4.5f, 3.5f, 4.5f), B(3, 4, 1, 1)},
        {"a point on a grid corner takes the pixel after it", R(1, 1, 1, 1), B(1, 1, 1, 1)},
        {"a segment on a grid line", R(2, 0.5f, 2, 3), B(2, 0, 1, 3)},
        {"a segment inside a column", R(2.5f, 0, 2.5f, 3), B(2, 0, 1, 3)},
        {"a unit square is one pixel", R(5, 6, 6, 7), B(5, 6, 1, 1)},
        {"-0 is 0", R(-0.0f, -0.0f, 1, 1), B(0, 0, 1, 1)},
        {"a denormal extent touches one pixel", R(0, 0, 1e-45f, 1e-45f), B(0, 0, 1, 1)},
        {"everywhere is the plane", everywhere(), B(kIntMin, kIntMin, k2p32, k2p32)},
        {"a half-plane reaches the plane's edges", R(-inf, 0, inf, inf), B(kIntMin, 0, k2p32, k2p31)},
        {"a strip", R(0, -inf, 1, inf), B(0, kIntMin, 1, k2p32)},
        {"huge finite corners are cut to the plane", R(-3e38f, -3e38f, 3e38f, 3e38f),
         B(kIntMin, kIntMin, k2p32, k2p32)},
        {"a point on the far edge takes the last pixel", R(kEdge, kEdge, kEdge, kEdge),
         B(kIntMax, kIntMax, 1, 1)},
        {"a point on the near edge takes the first pixel", R(-kEdge, 0, -kEdge, 0), B(kIntMin, 0, 1, 1)},
        {"reaching the far edge", R(kEdge - 256, 0, 3e9f, 1), B(kIntMax - 255, 0, 256, 1)},
        {"beyond the plane: no pixel", R(3e9f, 0, 4e9f, 1), IntegerRect()},
        {"an infinite point: no pixel", R(inf, inf, inf, inf), IntegerRect()},
        {"minus infinity: no pixel", R(-inf, 0, -inf, 1), IntegerRect()},
        {"nowhere: no pixel", nowhere(), IntegerRect()},
        {"crossed corners: no pixel", disjointEmpty(), IntegerRect()},
        {"a NaN corner contains no point: no pixel", nanMinX(), IntegerRect()},
        {"all NaN: no pixel", allNaN(), IntegerRect()},
    };
    // A generic lambda is passed because the name of an overloaded function can't be deduced as a
    // template argument; the overload is chosen anew for each argument type. The triangle's
    // rectangle widens to columns 0 to 3 and rows 0 to 2.
    expectBlocks([](const auto& region) { return pixelBlockOf(region); }, rows, B(0, 0, 4, 3));
}

// Here the rounding goes the other way: the block starts at the ceiling of the minimum and ends at
// the floor of the maximum. For x from 0.5 to 3.5 that is 1 to 3, width 2. For 0.5 to 1.5 both are
// 1, so no pixel fits although the region is one unit wide, and an empty result is the default
// block.
TEST(PixelGeometry, PixelsWhollyInsideARegion) {
    const std::vector<RegionCase> rows = {
        {"a frame is its pixels", R(0, 0, 1920, 1080), B(0, 0, 1920, 1080)},
        {"fractions shrink to whole pixels", R(0.5f, 1.25f, 3.5f, 3.75f), B(1, 2, 2, 1)},
        {"negative fractions round toward the inside", R(-2.5f, -3.75f, -0.25f, 0.5f), B(-2, -3, 1, 3)},
        {"a unit square is one pixel", R(5, 6, 6, 7), B(5, 6, 1, 1)},
        {"-0 is 0", R(-0.0f, -0.0f, 1, 1), B(0, 0, 1, 1)},
        {"one pixel wide, off the grid: none", R(0.5f, 0, 1.5f, 4), IntegerRect()},
        {"thinner than a pixel: none", R(2.25f, 0, 2.75f, 4), IntegerRect()},
        {"a segment on a grid line: none", R(2, 0, 2, 3), IntegerRect()},
        {"a point on a grid corner: none", R(1, 1, 1, 1), IntegerRect()},
        {"a denormal extent: none", R(0, 0, 1e-45f, 1e-45f), IntegerRect()},
        {"everywhere is the plane", everywhere(), B(kIntMin, kIntMin, k2p32, k2p32)},
        {"a half-plane reaches the plane's edges", R(-inf, 0, inf, inf), B(kIntMin, 0, k2p32, k2p31)},
        {"huge finite corners are cut to the plane", R(-3e38f, -3e38f, 3e38f, 3e38f),
         B(kIntMin, kIntMin, k2p32, k2p32)},
        {"reaching the far edge", R(kEdge - 256, 0, 3e9f, 1), B(kIntMax - 255, 0, 256, 1)},
        {"on the far edge: none", R(kEdge, 0, 3e9f, 1), IntegerRect()},
        {"beyond the plane: none", R(3e9f, 0, 4e9f, 1), IntegerRect()},
        {"nowhere: none", nowhere(), IntegerRect()},
        {"crossed corners: none", disjointEmpty(), IntegerRect()},
        {"a NaN corner contains no point: none", nanMinX(), IntegerRect()},
        {"all NaN: none", allNaN(), IntegerRect()},
    };
    // The triangle's rectangle shrinks to x from 1 to 4 and y from 0 to 2, hence 3 x 2 pixels.
    expectBlocks([](const auto& region) { return innerPixelBlockOf(region); }, rows, B(1, 0, 3, 2));
}

TEST(PixelGeometry, PixelsToRegion) {
    struct Case {
        const char* what;
        IntegerRect block;
        Corners rect;
    };
    // In the row beyond 2^24 floats are 2 apart, so the left edge 16777217 goes down to 16777216
    // and the right edge 16777219 up to 16777220. The rectangle is then 4 wide for a block of 2,
    // but never smaller than the block.
    const std::vector<Case> rows = {
        {"a block covers [offset, offset + size]", B(-2, 3, 4, 5), C(-2, 3, 2, 8)},
        {"one pixel", B(7, 7, 1, 1), C(7, 7, 8, 8)},
        {"the plane", pixelPlane(), C(-kEdge, -kEdge, kEdge, kEdge)},
        {"a size past the plane is cut", B(0, 0, kSizeMax, 1), C(0, 0, kEdge, 1)},
        // 2^24 + 1 is no float: the rectangle grows to the next floats outward.
        {"edges beyond 2^24 round outward", B(16777217, -16777219, 2, 2),
         C(16777216, -16777220, 16777220, -16777216)},
        {"an empty block is nowhere", B(4, 4, 0, 5), kNowhere},
    };
    for (const Case& row : rows)
        EXPECT_TRUE(sameCorners(boundingRectOf(row.block), row.rect)) << row.what;
}

TEST(PixelGeometry, BlockOperations) {
    // intersection: offsets the larger, sizes the overlap, 0 where there is none.
    EXPECT_TRUE(sameBlock(intersection(B(0, 0, 10, 10), B(5, -5, 10, 10)), B(5, 0, 5, 5)));
    // Each axis is worked out by itself: x starts at 20 but ends at 10, so the width is 0, while y
    // keeps its offset 2 and height 5. An empty result is therefore not reset to the default
    // block.
    EXPECT_TRUE(sameBlock(intersection(B(0, 0, 10, 10), B(20, 2, 5, 5)), B(20, 2, 0, 5)));
    EXPECT_TRUE(sameBlock(intersection(B(0, 0, 10, 10), B(10, 0, 5, 5)), B(10, 0, 0, 5))); // touching
    EXPECT_TRUE(sameBlock(intersection(B(0, 0, 0, 10), B(0, 0, 10, 10)), B(0, 0, 0, 10)));
    // Only one column is left between kIntMax and the far edge, so a width of kSizeMax counts as
    // 1.
    EXPECT_TRUE(
        sameBlock(intersection(pixelPlane(), B(kIntMax, kIntMin, kSizeMax, 3)), B(kIntMax, kIntMin, 1, 3)));
    // From offset 0 only 2^31 pixels per axis remain on the plane, and both sizes are cut to that.
    EXPECT_TRUE(sameBlock(intersection(B(0, 0, kSizeMax, kSizeMax), B(0, 0, kSizeMax, kSizeMax)),
                          B(0, 0, k2p31, k2p31)));

    // coveringBlock: empty operands are left out, unchanged.
    EXPECT_TRUE(sameBlock(coveringBlock(B(0, 0, 2, 2), B(5, -3, 1, 1)), B(0, -3, 6, 5)));
    // If the empty block took part, its offset (9, 9) would stretch the result far beyond the
    // other operand.
    EXPECT_TRUE(sameBlock(coveringBlock(B(9, 9, 0, 3), B(1, 2, 3, 4)), B(1, 2, 3, 4)));
    EXPECT_TRUE(sameBlock(coveringBlock(B(1, 2, 3, 4), B(9, 9, 3, 0)), B(1, 2, 3, 4)));
    // With both operands empty, the second one comes back with its offset and size as they were.
    EXPECT_TRUE(sameBlock(coveringBlock(B(9, 9, 0, 3), B(8, 8, 3, 0)), B(8, 8, 3, 0)));
    // One pixel in each extreme corner: the second block is cut to a single pixel, and the cover
    // spans 2^32 on both axes.
    EXPECT_TRUE(sameBlock(coveringBlock(B(kIntMin, kIntMin, 1, 1), B(kIntMax, kIntMax, kSizeMax, kSizeMax)),
                          pixelPlane()));

    // containsPixel: half-open index ranges.
    EXPECT_TRUE(containsPixel(B(0, 0, 2, 2), int2(1, 1)));
    EXPECT_FALSE(containsPixel(B(0, 0, 2, 2), int2(2, 1)));
    EXPECT_FALSE(containsPixel(B(0, 0, 2, 2), int2(-1, 0)));
    EXPECT_FALSE(containsPixel(B(0, 0, 0, 2), int2(0, 0)));
    EXPECT_TRUE(containsPixel(pixelPlane(), int2(kIntMax, kIntMin)));
    // Adding the offset to this width in 64 bits would wrap around to kIntMax - 1 and put the
    // pixel outside its own block.
    EXPECT_TRUE(containsPixel(B(kIntMax, 0, kSizeMax, 1), int2(kIntMax, 0)));

    // containsBlock: an empty inner holds no pixel outside.
    EXPECT_TRUE(containsBlock(B(0, 0, 4, 4), B(1, 1, 3, 3)));
    EXPECT_FALSE(containsBlock(B(0, 0, 4, 4), B(1, 1, 4, 3)));
    EXPECT_TRUE(containsBlock(B(0, 0, 4, 4), B(100, 100, 0, 7)));
    // An empty outer block holds no pixel, so it can contain only empty blocks, as the next case
    // shows.
    EXPECT_FALSE(containsBlock(B(0, 0, 0, 4), B(0, 0, 1, 1)));
    EXPECT_TRUE(containsBlock(B(0, 0, 0, 4), B(0, 0, 0, 0)));
    // The inner size runs past the plane, but only the pixels on the plane count: here a single
    // one.
    EXPECT_TRUE(containsBlock(pixelPlane(), B(kIntMax, kIntMax, kSizeMax, kSizeMax)));
}

TEST(PixelGeometry, CountsAndEdgesWithoutOverflow) {
    struct Case {
        IntegerRect block;
        std::uint64_t count;
        // Edges lie one past the last pixel, so they reach 2^31 and need more than an int.
        std::int64_t right, bottom;
    };
    const std::uint64_t u64Max = std::numeric_limits<std::uint64_t>::max();
    // The plane has 2^64 pixels, one more than the count can hold, so the expected count stops at
    // 2^64 - 1. With one row less, 2^32 * (2^32 - 1) still fits and must be exact. An empty block
    // has count 0 but keeps its edges: offset 7 and height 3 give bottom 10.
    const std::vector<Case> rows = {
        {B(0, 0, 1920, 1080), 2073600, 1920, 1080},
        {B(-5, 7, 0, 3), 0, -5, 10},
        {B(kIntMax, kIntMax, 1, 1), 1, std::int64_t(kIntMax) + 1, std::int64_t(kIntMax) + 1},
        {B(kIntMax, 0, kSizeMax, 2), 2, std::int64_t(1) << 31, 2},
        {B(kIntMin, kIntMin, k2p32, k2p32 - 1), (std::uint64_t(1) << 32) * ((std::uint64_t(1) << 32) - 1),
         std::int64_t(1) << 31, (std::int64_t(1) << 31) - 1},
        {pixelPlane(), u64Max, std::int64_t(1) << 31, std::int64_t(1) << 31},
        {B(kIntMin, kIntMin, kSizeMax, kSizeMax), u64Max, std::int64_t(1) << 31, std::int64_t(1) << 31},
    };
    for (const Case& row : rows) {
        SCOPED_TRACE(show(row.block));
        EXPECT_EQ(pixelCount(row.block), row.count);
        EXPECT_EQ(rightEdge(row.block), row.right);
        EXPECT_EQ(bottomEdge(row.block), row.bottom);
    }
}

TEST(PixelGeometry, TilesRowByRowClippedToTheBlock) {
    std::vector<IntegerRect> seen;
    for (const IntegerRect& tile : tiles(B(10, 20, 5, 3), size2(2, 2)))
        seen.push_back(tile);
    // Width 5 in steps of 2 makes three columns, the last 1 wide; height 3 makes two rows, the
    // last 1 high.
    const std::vector<IntegerRect> expected = {B(10, 20, 2, 2), B(12, 20, 2, 2), B(14, 20, 1, 2),
                                               B(10, 22, 2, 1), B(12, 22, 2, 1), B(14, 22, 1, 1)};
    EXPECT_EQ(seen, expected);

    // A tile larger than the block is the block.
    const TileRange one = tiles(B(-3, -3, 5, 5), size2(kSizeMax, 64));
    // Stops the test on an empty range, since the next line reads its first tile.
    ASSERT_FALSE(one.empty());
    EXPECT_TRUE(sameBlock(*one.begin(), B(-3, -3, 5, 5)));
    EXPECT_EQ(std::next(one.begin()), one.end());

    // No tiles for an empty block, nor for a default range.
    EXPECT_TRUE(tiles(B(0, 0, 0, 5), size2(1, 1)).empty());
    EXPECT_TRUE(tiles(B(0, 0, 5, 0), size2(1, 1)).empty());
    EXPECT_TRUE(TileRange().empty());

    // At the far edge of the plane the steps never go past an int.
    seen.clear();
    // The block is cut to 3 columns, so tiles start at kIntMax - 2 and kIntMax. A further step
    // would reach kIntMax + 2, which no int holds, so the walk has to end before taking it.
    for (const IntegerRect& tile : tiles(B(kIntMax - 2, kIntMax - 1, kSizeMax, 2), size2(2, kSizeMax)))
        seen.push_back(tile);
    // The parentheses around the vector keep the macro from splitting its braces at the commas.
    EXPECT_EQ(seen,
              (std::vector<IntegerRect>{B(kIntMax - 2, kIntMax - 1, 2, 2), B(kIntMax, kIntMax - 1, 1, 2)}));

    // The whole plane in tiles of 2^31 x 2^32: two, each half of it.
    seen.clear();
    // Neither tile size fits an int, and the second column starts at kIntMin + 2^31 = 0.
    for (const IntegerRect& tile : tiles(pixelPlane(), size2(k2p31, k2p32)))
        seen.push_back(tile);
    EXPECT_EQ(seen,
              (std::vector<IntegerRect>{B(kIntMin, kIntMin, k2p31, k2p32), B(0, kIntMin, k2p31, k2p32)}));
}

// Walks each range and indexes it in step, so that begin, end, size and operator[] must agree on
// the number and the order of the tiles.
TEST(PixelGeometry, TilesByIndexAreTheWalkedTiles) {
    struct Case {
        const char* what;
        TileRange range;
        std::size_t size;
    };
    const std::vector<Case> rows = {
        {"clipped at the right and the bottom", tiles(B(10, 20, 5, 3), size2(2, 2)), 6},
        {"one tile larger than the block", tiles(B(-3, -3, 5, 5), size2(kSizeMax, 64)), 1},
        {"a column of single pixels", tiles(B(7, -9, 1, 5), size2(1, 1)), 5},
        {"the tiles divide the block", tiles(B(0, 0, 12, 8), size2(4, 4)), 6},
        {"at the far edge of the plane", tiles(B(kIntMax - 2, kIntMax - 1, kSizeMax, 2), size2(2, kSizeMax)),
         2},
        {"the plane in halves", tiles(pixelPlane(), size2(k2p31, k2p32)), 2},
        {"an empty block", tiles(B(0, 0, 0, 5), size2(1, 1)), 0},
        {"a default range", TileRange(), 0},
    };
    for (const Case& row : rows) {
        SCOPED_TRACE(row.what);
        EXPECT_EQ(row.range.size(), row.size);
        std::size_t i = 0;
        for (const IntegerRect& tile : row.range) {
            // Checked before indexing: a walk that runs too long fails here rather than with the
            // exception for an index past the end.
            ASSERT_LT(i, row.range.size());
            EXPECT_TRUE(sameBlock(row.range[i], tile)) << "tile " << i;
            ++i;
        }
        // Catches a walk that ends too early, which the checks inside the loop can't see.
        EXPECT_EQ(i, row.size);
    }

    // The plane in tiles of 1 x 1 has 2^64 tiles: the count reads 2^64 - 1, and the tiles up to
    // there are found without overflow.
    const TileRange pixels = tiles(pixelPlane(), size2(1, 1));
    // Code that relies on size() for the number of tiles misses one here: the last pixel of the
    // plane has index 2^64 - 1, which is not below size().
    EXPECT_EQ(pixels.size(), kSizeMax);
    EXPECT_TRUE(sameBlock(pixels[0], B(kIntMin, kIntMin, 1, 1)));
    // A row holds 2^32 tiles, so this index is row 1, column 5.
    EXPECT_TRUE(sameBlock(pixels[k2p32 + 5], B(kIntMin + 5, kIntMin + 1, 1, 1)));
    // Index 2^64 - 2 is row 2^32 - 1 and column 2^32 - 2, the last pixel but one.
    EXPECT_TRUE(sameBlock(pixels[kSizeMax - 1], B(kIntMax - 1, kIntMax, 1, 1)));
    // One column less and the count is exact.
    const TileRange fewer = tiles(B(kIntMin, kIntMin, k2p32 - 1, k2p32), size2(1, 1));
    // The product is 2^64 - 2^32, which fits, so here the last tile can be reached through size()
    // - 1.
    EXPECT_EQ(fewer.size(), (k2p32 - 1) * k2p32);
    EXPECT_TRUE(sameBlock(fewer[fewer.size() - 1], B(kIntMax - 1, kIntMax, 1, 1)));
}

// The first index past the end, one far beyond it, the largest possible one, and index 0 of a
// range without tiles must all throw.
TEST(PixelGeometry, TileIndexPastTheEndIsRefused) {
    struct Case {
        TileRange range;
        std::size_t i;
    };
    const TileRange six = tiles(B(10, 20, 5, 3), size2(2, 2));
    for (const Case& row : {Case{six, 6}, Case{six, 100}, Case{six, kSizeMax}, Case{TileRange(), 0}}) {
        try {
            (void)row.range[row.i];
            // Reached only when indexing did not throw; without it the test would pass silently in
            // that case.
            ADD_FAILURE() << "no exception for tile " << row.i << " of " << row.range.size();
        } catch (const InternalException& e) {
            // The message is the text of the checked condition and the file is where the check
            // stands, so rewording or moving that check means changing this test too.
            EXPECT_STREQ(e.message(), "i < size()");
            EXPECT_STREQ(e.file(), "src/core/math/region_2d/PixelGeometry.cpp");
        }
    }
}

// Worker threads share one range and take the next index from a counter: every pixel of the block
// is processed exactly once.
TEST(PixelGeometry, ThreadsTakingTilesByIndexCoverTheBlockOnce) {
    // The offset is not 0 and the sides are no multiples of the tile size, so both the shift to an
    // index and the clipped tiles are put to use.
    const IntegerRect block = B(-37, 11, 301, 203);
    const TileRange range = tiles(block, size2(16, 9));
    // Sized once up front, because atomics can be neither copied nor moved. They let a pixel that
    // two threads process by mistake be counted as 2 without a data race.
    std::vector<std::atomic<int>> hits(block.width() * block.height());
    std::atomic<std::size_t> next{0};
    std::vector<std::thread> workers;
    for (int t = 0; t < 6; ++t)
        workers.emplace_back([&] {
            // The increment returns the old value atomically, so no index goes to two threads.
            // Each worker stops at the first index past the end, which leaves the counter at
            // size() + 6.
            for (std::size_t i = next++; i < range.size(); i = next++) {
                const IntegerRect tile = range[i];
                // 64-bit coordinates match the type of the edges and keep the index arithmetic
                // from overflowing.
                for (std::int64_t y = tile.offset().y; y < bottomEdge(tile); ++y)
                    for (std::int64_t x = tile.offset().x; x < rightEdge(tile); ++x)
                        ++hits[static_cast<std::size_t>((y - block.offset().y) * std::int64_t(block.width()) +
                                                        (x - block.offset().x))];
            }
        });
    // All workers must finish before the hits are read, and before the locals they hold by
    // reference go away.
    for (std::thread& w : workers)
        w.join();
    // 301 / 16 and 203 / 9 round up to 19 columns and 23 rows.
    EXPECT_EQ(range.size(), std::size_t(19 * 23));
    // Stops at the first wrong pixel, as the block has 61103 of them.
    for (std::size_t p = 0; p < hits.size(); ++p)
        ASSERT_EQ(hits[p].load(), 1) << "pixel " << p;
}

// A zero in either coordinate is enough to be refused, and the exception comes from tiles()
// itself, before any tile is asked for.
TEST(PixelGeometry, TileSizeZeroIsRefused) {
    for (const size2& size : {size2(0, 1), size2(1, 0), size2(0, 0)}) {
        try {
            (void)tiles(B(0, 0, 4, 4), size);
            ADD_FAILURE() << "no exception for a tile size of 0";
        } catch (const InternalException& e) {
            EXPECT_STREQ(e.message(), "tileSize.x > 0 && tileSize.y > 0");
            EXPECT_STREQ(e.file(), "src/core/math/region_2d/PixelGeometry.cpp");
        }
    }
}
