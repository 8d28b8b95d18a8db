// The pixel functions, walking tiles and the rectangle overloads allocate nothing: a counting hook
// sees every block the library takes.

#include "RegionTestSupport.h"
#include "support/CountingHooks.h"

#include <zir/core/math/region_2d/BoundingRegion.h>
#include <zir/core/math/region_2d/PixelGeometry.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

using namespace ZIR;
using namespace RegionTest;

// Fixes the data and hooks first, then runs every call inside one window and mixes the results
// into a sum, so a single block taken by any of the calls shows up in the final count.
TEST(PixelGeometryAllocation, NothingIsAllocated) {
    ZIRTest::useCountingHooks();
    // Made before counting: the wrapper holds its rectangle already.
    const std::vector<BoundingRect> rects = {R(0.5f, 0.5f, 40.25f, 30),
                                             nowhere(),
                                             everywhere(),
                                             disjointEmpty(),
                                             nanMinX(),
                                             allNaN(),
                                             R(1, 1, 1, 4),
                                             R(0, -inf, inf, 0)};
    BoundingRegion wrapper(float2(-3, -3), float2(70, 50));
    // Counting starts here, after the vector and the wrapper have taken their memory, so anything
    // that allocates in setup has to stay above this line.
    const ZIRTest::AllocationWindow window;

    // Results are summed so that the calls can't be optimized away.
    std::uint64_t sink = 0;
    for (const BoundingRect& r : rects) {
        const IntegerRect block = pixelBlockOf(r);
        const IntegerRect viaBase = pixelBlockOf(static_cast<const BoundingRegionBase&>(r));
        sink += pixelCount(innerPixelBlockOf(r)) + pixelCount(innerPixelBlockOf(wrapper)) +
                pixelCount(innerPixelBlockOf(static_cast<const BoundingRegionBase&>(r)));
        const IntegerRect both = intersection(block, pixelBlockOf(wrapper));
        const IntegerRect cover = coveringBlock(block, viaBase);
        // Edges may be negative; the cast to an unsigned type wraps them modulo 2^64, which is
        // harmless because only a nonzero sum matters.
        sink += pixelCount(both) + pixelCount(cover) + static_cast<std::uint64_t>(rightEdge(cover)) +
                static_cast<std::uint64_t>(bottomEdge(both)) + containsPixel(block, int2(1, 1)) +
                containsBlock(cover, both) + !boundingRectOf(block).isEmpty();
        // The wrapper's block is 73 x 53 pixels, so this walk has at most 5 x 7 = 35 tiles.
        for (const IntegerRect& tile : tiles(both, size2(16, 8)))
            sink += tile.width();
        // The rectangle overloads and the two-corner constructor.
        BoundingRect grown = r;
        grown.include(BoundingRect(float2(2, 3), float2(-1, 5)));
        grown.intersect(BoundingRect(float2(0, 0), float2(9, 9)));
        sink += grown.contains(BoundingRect(float2(1, 1), float2(2, 2)));
    }
    // The plane is 2^32 pixels on a side, which gives 4 columns and 2 rows: 8 tiles.
    const TileRange plane = tiles(pixelPlane(), size2(std::size_t(1) << 30, std::size_t(1) << 31));
    // The postfix step copies the iterator, so the copy is counted as well.
    for (TileRange::Iterator it = plane.begin(); it != plane.end(); it++)
        sink += (*it).height();
    // Taking tiles by index.
    const TileRange pixels = tiles(pixelPlane(), size2(1, 1));
    // The modulo keeps the index below the 8 tiles of the plane: 2^64 - 2 becomes 6.
    for (std::size_t i : {std::size_t(0), std::size_t(1) << 40, pixels.size() - 1})
        sink += pixels[i].width() + plane[i % plane.size()].width();

    EXPECT_EQ(window.allocations(), 0);
    EXPECT_NE(sink, 0u);
}
