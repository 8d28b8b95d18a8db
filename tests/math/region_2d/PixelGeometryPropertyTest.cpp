// Seeded random regions and blocks, the special values among them (nowhere, everywhere, half-planes,
// NaN corners, -0, values beyond an int, the plane's edges), checked against what the pixel
// convention promises: every point of a region lies in a pixel of its block, no row or column of
// the block could be dropped, blocks and rectangles map back and forth, the block operations agree
// with the pixel sets, and tiles cover a block exactly once.

#include "PixelTestSupport.h"
#include "RegionTestSupport.h"

#include <zir/core/math/region_2d/PixelGeometry.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <string>
#include <vector>

using namespace ZIR;
using namespace RegionTest;
using namespace PixelTest;
using PixelTest::show;

namespace {

#ifdef ZIR_TEST_SANITIZED
const int kRounds = 2000;
#else
const int kRounds = 20000;
#endif

const double kPlaneFirst = -2147483648.0, kPlaneEnd = 2147483648.0;

class Generator {
public:
    explicit Generator(unsigned seed) : rng_(seed) {}

    int uniform(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng_); }

    // Quarters near 0 (so that edges meet grid lines often), and now and then a special value.
    float coordinate() {
        switch (uniform(0, 24)) {
        case 0:
            return -inf;
        case 1:
            return inf;
        case 2:
            return NaN;
        case 3:
            return -0.0f;
        case 4:
            return uniform(0, 1) ? 3e9f : -3e9f;
        case 5:
            return uniform(0, 1) ? static_cast<float>(kPlaneEnd) : static_cast<float>(kPlaneFirst);
        case 6:
            return static_cast<float>(kPlaneEnd) - static_cast<float>(uniform(0, 3) * 128);
        case 7:
            return static_cast<float>(uniform(-40000000, 40000000));
        default:
            return static_cast<float>(uniform(-32, 32)) * 0.25f;
        }
    }

    BoundingRect region() {
        switch (uniform(0, 9)) {
        case 0:
            return nowhere();
        case 1:
            return everywhere();
        case 2:
            return disjointEmpty();
        case 3:
            return nanMinX();
        case 4: { // a point or a segment
            const float x = coordinate(), y = coordinate();
            return uniform(0, 1) ? R(x, y, x, coordinate()) : R(x, y, coordinate(), y);
        }
        default:
            return R(coordinate(), coordinate(), coordinate(), coordinate());
        }
    }

    // A block of small extent, anywhere on the plane, the edges included.
    IntegerRect block(int maxExtent) {
        const auto offset = [&]() {
            switch (uniform(0, 5)) {
            case 0:
                return kIntMin + uniform(0, 3);
            case 1:
                return kIntMax - uniform(0, 3);
            default:
                return uniform(-64, 64);
            }
        };
        return IntegerRect(int2(offset(), offset()), size2(static_cast<std::size_t>(uniform(0, maxExtent)),
                                                           static_cast<std::size_t>(uniform(0, maxExtent))));
    }

    double unit() { return std::uniform_real_distribution<double>(0.0, 1.0)(rng_); }

private:
    std::mt19937 rng_;
};

// One axis of a region on the plane: [lo, hi] cut to it, or false when nothing is left (crossed or
// NaN corners, or beyond the plane).
bool onPlane(float minimum, float maximum, double& lo, double& hi) {
    if (!(minimum <= maximum))
        return false;
    lo = std::max<double>(minimum, kPlaneFirst);
    hi = std::min<double>(maximum, kPlaneEnd);
    return lo <= hi;
}

} // namespace

TEST(PixelGeometryProperties, EveryPointLiesInTheBlockAndNoRowOrColumnIsSpare) {
    Generator g(21);
    for (int round = 0; round < kRounds; ++round) {
        const BoundingRect region = g.region();
        const IntegerRect block = pixelBlockOf(region);
        const std::string where = RegionTest::show(region) + " -> " + show(block);

        double lo[2], hi[2];
        const bool some = onPlane(region.minimum().x, region.maximum().x, lo[0], hi[0]) &&
                          onPlane(region.minimum().y, region.maximum().y, lo[1], hi[1]);
        ASSERT_EQ(block.isEmpty(), !some) << where;
        if (!some) {
            ASSERT_EQ(block, IntegerRect()) << where;
            continue;
        }
        const double first[2] = {double(block.offset().x), double(block.offset().y)};
        const double count[2] = {double(block.width()), double(block.height())};
        for (int axis = 0; axis < 2; ++axis) {
            // The region's extreme points on the plane lie in the block's closed pixels ...
            ASSERT_LE(first[axis], lo[axis]) << where;
            ASSERT_GE(first[axis] + count[axis], hi[axis]) << where;
            // ... the first and the last row or column each hold a point that no other one holds ...
            if (count[axis] > 1) {
                ASSERT_LT(lo[axis], first[axis] + 1) << where;
                ASSERT_GT(hi[axis], first[axis] + count[axis] - 1) << where;
            }
            // ... and the pixels are on the plane.
            ASSERT_LE(first[axis] + count[axis], kPlaneEnd) << where;
        }
        // Points in between: each in a pixel of the block.
        for (int k = 0; k < 8; ++k) {
            const float2 p(static_cast<float>(lo[0] + (hi[0] - lo[0]) * g.unit()),
                           static_cast<float>(lo[1] + (hi[1] - lo[1]) * g.unit()));
            if (!region.contains(p))
                continue;
            ASSERT_TRUE(first[0] <= p.x && p.x <= first[0] + count[0] && first[1] <= p.y &&
                        p.y <= first[1] + count[1])
                << where << " at " << p;
        }
        // The block's rectangle holds the region's part on the plane, and maps back to the block.
        const BoundingRect back = boundingRectOf(block);
        ASSERT_TRUE(back.contains(float2(static_cast<float>(lo[0]), static_cast<float>(lo[1])))) << where;
        ASSERT_TRUE(back.contains(float2(static_cast<float>(hi[0]), static_cast<float>(hi[1])))) << where;
        ASSERT_TRUE(containsBlock(pixelBlockOf(back), block)) << where;
    }
}

// The inner block: its pixels lie wholly inside the region's part on the plane, the next row or
// column along any side would not, and it is inside the block the region touches.
TEST(PixelGeometryProperties, TheInnerBlockIsTheLargestWhollyInside) {
    Generator g(25);
    for (int round = 0; round < kRounds; ++round) {
        const BoundingRect region = g.region();
        const IntegerRect inner = innerPixelBlockOf(region);
        const std::string where = RegionTest::show(region) + " -> " + show(inner);
        ASSERT_TRUE(containsBlock(pixelBlockOf(region), inner))
            << where << " outside " << show(pixelBlockOf(region));
        ASSERT_EQ(innerPixelBlockOf(static_cast<const BoundingRegionBase&>(region)), inner) << where;

        double lo[2], hi[2];
        const bool some = onPlane(region.minimum().x, region.maximum().x, lo[0], hi[0]) &&
                          onPlane(region.minimum().y, region.maximum().y, lo[1], hi[1]);
        // Whether a pixel [i, i + 1] fits along an axis: there is an integer in [lo, hi - 1].
        const auto fits = [&](int axis) { return std::floor(hi[axis] - 1) >= lo[axis]; };
        const bool any = some && fits(0) && fits(1);
        ASSERT_EQ(inner.isEmpty(), !any) << where;
        if (!any) {
            ASSERT_EQ(inner, IntegerRect()) << where;
            continue;
        }
        const double first[2] = {double(inner.offset().x), double(inner.offset().y)};
        const double end[2] = {double(rightEdge(inner)), double(bottomEdge(inner))};
        ASSERT_EQ(end[0] - first[0], double(inner.width())) << where; // nothing past the plane
        ASSERT_EQ(end[1] - first[1], double(inner.height())) << where;
        for (int axis = 0; axis < 2; ++axis) {
            ASSERT_LE(lo[axis], first[axis]) << where;
            ASSERT_LE(end[axis], hi[axis]) << where;
            ASSERT_LT(first[axis] - 1, lo[axis]) << where;
            ASSERT_GT(end[axis] + 1, hi[axis]) << where;
        }
    }
    // A rectangle that is exactly a block has that block inside it, and a block's rectangle maps
    // back to the block both ways.
    for (int round = 0; round < kRounds; ++round) {
        const IntegerRect block = g.block(300);
        if (block.isEmpty() || !containsBlock(pixelPlane(), block) ||
            std::abs(double(block.offset().x)) > 16777216.0 ||
            std::abs(double(block.offset().y)) > 16777216.0)
            continue;
        const BoundingRect rect = boundingRectOf(block);
        ASSERT_EQ(innerPixelBlockOf(rect), block) << show(block);
        ASSERT_EQ(innerPixelBlockOf(rect), pixelBlockOf(rect)) << show(block);
    }
}

TEST(PixelGeometryProperties, BlocksAndRectanglesMapBackAndForth) {
    Generator g(22);
    for (int round = 0; round < kRounds; ++round) {
        // A block whose edges are floats maps to a rectangle that maps back to it.
        IntegerRect block = g.block(300);
        if (block.isEmpty())
            continue;
        if (g.uniform(0, 3) == 0) // far from 0, where only some integers are floats
            block = IntegerRect(int2(g.uniform(-8, 8) * 1024 * 1024, g.uniform(-8, 8) * 4096 * 4096),
                                size2(static_cast<std::size_t>(g.uniform(1, 64)) * 1024,
                                      static_cast<std::size_t>(g.uniform(1, 4)) * 4096 * 4096));
        const BoundingRect rect = boundingRectOf(block);
        const IntegerRect back = pixelBlockOf(rect);
        const double edges[4] = {double(block.offset().x), double(block.offset().y), double(rightEdge(block)),
                                 double(bottomEdge(block))};
        const bool floatEdges = std::all_of(edges, edges + 4, [](double e) { return double(float(e)) == e; });
        if (floatEdges) {
            ASSERT_EQ(back, intersection(block, pixelPlane())) << show(block);
            // The rectangle is exactly a block, and maps to it and back.
            ASSERT_TRUE(sameCorners(boundingRectOf(back), rect)) << show(block);
        } else {
            ASSERT_TRUE(containsBlock(back, block)) << show(block) << " -> " << show(back);
        }
    }
    // Rectangles with integer corners on the plane are exactly blocks.
    for (int round = 0; round < kRounds; ++round) {
        const float x0 = float(g.uniform(-1000, 1000)), y0 = float(g.uniform(-1000, 1000));
        const BoundingRect rect = R(x0, y0, x0 + float(g.uniform(1, 500)), y0 + float(g.uniform(1, 500)));
        ASSERT_TRUE(sameCorners(boundingRectOf(pixelBlockOf(rect)), rect)) << RegionTest::show(rect);
    }
    // Blocks that meet along an edge map to rectangles that meet along that edge and map back
    // without a gap or an overlap.
    for (int round = 0; round < kRounds; ++round) {
        const int x = g.uniform(-1000, 1000), y = g.uniform(-1000, 1000);
        const std::size_t w = std::size_t(g.uniform(1, 50)), h = std::size_t(g.uniform(1, 50));
        const IntegerRect left(int2(x, y), size2(w, h)), right(int2(x + int(w), y), size2(w, h));
        const BoundingRect a = boundingRectOf(left), b = boundingRectOf(right);
        ASSERT_EQ(a.maximum().x, b.minimum().x);
        ASSERT_TRUE(intersection(pixelBlockOf(a), pixelBlockOf(b)).isEmpty());
        ASSERT_EQ(coveringBlock(pixelBlockOf(a), pixelBlockOf(b)), IntegerRect(int2(x, y), size2(2 * w, h)));
    }
}

// The block operations against the pixel sets, pixel by pixel, on small blocks near 0 and near the
// edges of the plane.
TEST(PixelGeometryProperties, BlockOperationsAgreeWithThePixelSets) {
    Generator g(23);
    const auto holds = [](const IntegerRect& r, std::int64_t x, std::int64_t y) {
        return !r.isEmpty() && r.offset().x <= x &&
               x < std::int64_t(r.offset().x) + std::int64_t(r.width()) && r.offset().y <= y &&
               y < std::int64_t(r.offset().y) + std::int64_t(r.height()) && x <= kIntMax && y <= kIntMax;
    };
    const int rounds = kRounds / 10;
    for (int round = 0; round < rounds; ++round) {
        const IntegerRect a = g.block(12), b = g.block(12);
        const IntegerRect both = intersection(a, b), cover = coveringBlock(a, b);
        const std::string where = show(a) + " and " + show(b);
        // Every pixel of a 3x3 neighbourhood of both blocks' corners.
        std::vector<std::int64_t> xs, ys;
        for (const IntegerRect& r : {a, b})
            for (std::int64_t d = -2; d <= 14; ++d) {
                xs.push_back(std::int64_t(r.offset().x) + d);
                ys.push_back(std::int64_t(r.offset().y) + d);
            }
        for (std::int64_t x : xs)
            for (std::int64_t y : ys) {
                if (x < kIntMin || x > kIntMax || y < kIntMin || y > kIntMax)
                    continue;
                const int2 p(static_cast<int>(x), static_cast<int>(y));
                ASSERT_EQ(containsPixel(a, p), holds(a, x, y)) << where << " at " << p;
                ASSERT_EQ(containsPixel(both, p), holds(a, x, y) && holds(b, x, y)) << where << " at " << p;
                if (holds(a, x, y) || holds(b, x, y)) {
                    ASSERT_TRUE(containsPixel(cover, p)) << where << " at " << p;
                }
            }
        ASSERT_TRUE(containsBlock(cover, a) && containsBlock(cover, b)) << where;
        ASSERT_TRUE(containsBlock(a, both) && containsBlock(b, both)) << where;
        // The covering block is the smallest: its edges are edges of a or b.
        if (!a.isEmpty() && !b.isEmpty()) {
            ASSERT_EQ(cover.offset().x, std::min(a.offset().x, b.offset().x)) << where;
            ASSERT_EQ(rightEdge(cover), std::max(rightEdge(a), rightEdge(b))) << where;
            ASSERT_EQ(bottomEdge(cover), std::max(bottomEdge(a), bottomEdge(b))) << where;
        }
        ASSERT_EQ(containsBlock(a, b), b.isEmpty() || intersection(a, b) == intersection(b, pixelPlane()))
            << where;
        ASSERT_EQ(pixelCount(both) == 0, both.isEmpty()) << where;
    }
}

TEST(PixelGeometryProperties, TilesCoverTheBlockExactlyOnce) {
    Generator g(24);
    const int rounds = kRounds / 10;
    for (int round = 0; round < rounds; ++round) {
        const IntegerRect block = g.block(40);
        const size2 tileSize(std::size_t(g.uniform(1, 12)),
                             g.uniform(0, 5) == 0 ? std::size_t(-1) : std::size_t(g.uniform(1, 12)));
        const std::string where =
            show(block) + " in tiles of " + std::to_string(tileSize.x) + " x " + std::to_string(tileSize.y);
        const std::int64_t x0 = block.offset().x, y0 = block.offset().y;
        const std::int64_t w = rightEdge(block) - x0, h = bottomEdge(block) - y0;
        std::vector<int> hits(static_cast<std::size_t>(std::max<std::int64_t>(w * h, 0)), 0);
        std::int64_t lastX = 0, lastY = std::numeric_limits<std::int64_t>::min();
        const TileRange range = tiles(block, tileSize);
        std::size_t index = 0;
        for (const IntegerRect& tile : range) {
            // Indexing finds the tile the walk reached.
            ASSERT_LT(index, range.size()) << where;
            ASSERT_EQ(range[index++], tile) << where << ": " << show(tile);
            ASSERT_FALSE(tile.isEmpty()) << where;
            ASSERT_LE(tile.width(), tileSize.x) << where;
            ASSERT_LE(tile.height(), tileSize.y) << where;
            ASSERT_TRUE(containsBlock(block, tile)) << where << ": " << show(tile);
            // Row by row, left to right.
            const std::int64_t tx = tile.offset().x, ty = tile.offset().y;
            ASSERT_TRUE(ty > lastY || (ty == lastY && tx > lastX)) << where << ": " << show(tile);
            lastX = tx;
            lastY = ty;
            for (std::int64_t y = ty; y < bottomEdge(tile); ++y)
                for (std::int64_t x = tx; x < rightEdge(tile); ++x)
                    ++hits[static_cast<std::size_t>((y - y0) * w + (x - x0))];
        }
        ASSERT_EQ(index, range.size()) << where;
        for (int n : hits)
            ASSERT_EQ(n, 1) << where;
    }
}
