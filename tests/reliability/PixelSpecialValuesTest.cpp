// Every pixel function with the special rectangles and blocks, each with each: under the sanitizers
// this shows that no combination reaches undefined behaviour; everywhere it checks what holds for
// any input.

#include "math/region_2d/PixelTestSupport.h"
#include "math/region_2d/RegionTestSupport.h"

#include <zir/core/math/region_2d/BoundingRegion.h>
#include <zir/core/math/region_2d/PixelGeometry.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <limits>
#include <string>
#include <vector>

using namespace ZIR;
using namespace RegionTest;
using namespace PixelTest;

namespace {

// Builds extreme rectangles and integer blocks, turns each rectangle into its outer and inner
// pixel blocks, and adds those to the block list. The test then runs in two stages that share this
// list: the first checks each conversion alone and makes the list grow, the second pairs the
// finished list with itself. Checks are mostly containment and emptiness, since exact results
// differ from input to input.
std::vector<BoundingRect> specialRects() {
    // 2^31, one past the largest int and exact as a float; 2147483647 itself has no float value.
    const float edge = 2147483648.0f;
    return {R(0, 0, 10, 10),
            R(1, 1, 1, 1),
            nowhere(),
            everywhere(),
            disjointEmpty(),
            R(-inf, 0, inf, inf),
            R(0, -inf, 1, inf),
            R(inf, inf, inf, inf),
            R(-inf, -inf, -inf, -inf),
            nanMinX(),
            allNaN(),
            R(-3e38f, -3e38f, 3e38f, 3e38f),
            R(0, 0, 1e-45f, 1e-45f),
            R(-0.0f, -0.0f, -0.0f, -0.0f),
            R(edge, edge, edge, edge),
            R(-edge, -edge, -edge, -edge),
            R(2.1e9f, -2.2e9f, 2.2e9f, -2.1e9f)};
}

std::vector<IntegerRect> specialBlocks() {
    std::vector<IntegerRect> all = {IntegerRect(), pixelPlane()};
    // The second coordinate is -1 - x because -x would overflow for kIntMin: -1 - kIntMin is
    // kIntMax. Width 0 gets height 5, a block empty in one direction only.
    for (int x : {kIntMin, -1, 0, kIntMax - 1, kIntMax})
        for (std::size_t w : {std::size_t(0), std::size_t(1), std::size_t(3), std::size_t(1) << 32, kSizeMax})
            all.emplace_back(int2(x, -1 - x), size2(w, w == 0 ? 5 : w));
    return all;
}

} // namespace

TEST(PixelSpecialValues, EveryFunctionWithEverySpecialInput) {
    std::vector<IntegerRect> blocks = specialBlocks();
    for (const BoundingRect& r : specialRects()) {
        const IntegerRect block = pixelBlockOf(r);
        BoundingRegion wrapper;
        wrapper.include(r);
        EXPECT_EQ(pixelBlockOf(wrapper), block) << show(r);
        // Empty exactly when the rectangle holds no point of the plane, and then IntegerRect().
        EXPECT_TRUE(!block.isEmpty() || block == IntegerRect()) << show(r);
        // The edge can lie one past the last int row, at 2147483648, so the comparison needs 64
        // bits.
        EXPECT_LE(bottomEdge(block), std::int64_t(1) << 31);
        EXPECT_TRUE(containsBlock(pixelPlane(), block)) << show(r);
        const IntegerRect inner = innerPixelBlockOf(r);
        EXPECT_EQ(innerPixelBlockOf(wrapper), inner) << show(r);
        EXPECT_TRUE(!inner.isEmpty() || inner == IntegerRect()) << show(r);
        EXPECT_TRUE(containsBlock(block, inner)) << show(r);
        blocks.push_back(block);
        blocks.push_back(inner);
    }
    long combinations = 0;
    // Gathers results so that the calls have a use; being unsigned, it may wrap without undefined
    // behaviour.
    std::uint64_t sink = 0;
    for (const IntegerRect& a : blocks) {
        const BoundingRect rect = boundingRectOf(a);
        EXPECT_EQ(rect.isEmpty(), a.isEmpty());
        // Containment, not equality: floats above 2^24 skip integers, so the rectangle may have to
        // be larger than the block.
        EXPECT_TRUE(containsBlock(pixelBlockOf(rect), a));
        sink += pixelCount(a) + static_cast<std::uint64_t>(rightEdge(a) - bottomEdge(a));
        for (const int2& p : {int2(kIntMin, kIntMin), int2(kIntMax, kIntMax), int2(0, 0), a.offset()})
            sink += containsPixel(a, p);
        long tileCount = 0;
        // Huge tiles keep this loop short: 2^32 columns need just two tiles of width 2^31.
        for (const IntegerRect& tile : tiles(a, size2(std::size_t(1) << 31, kSizeMax))) {
            EXPECT_TRUE(containsBlock(a, tile));
            ++tileCount;
        }
        EXPECT_EQ(tileCount == 0, a.isEmpty());
        // Covers both orders of a pair and each block with itself. Disjoint blocks give an empty
        // intersection, which must still count as contained in both.
        for (const IntegerRect& b : blocks) {
            const IntegerRect both = intersection(a, b), cover = coveringBlock(a, b);
            EXPECT_TRUE(containsBlock(a, both) && containsBlock(b, both));
            EXPECT_TRUE(containsBlock(cover, a) && containsBlock(cover, b));
            EXPECT_LE(pixelCount(both), std::min(pixelCount(a), pixelCount(b)));
            ++combinations;
        }
    }
    EXPECT_NE(sink, 0u);
    std::printf("[ special  ] %ld pairs of special blocks\n", combinations);
}
