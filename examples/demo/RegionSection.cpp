#include "Sections.h"

#include <zir/core/math/Matrix.h>
#include <zir/core/math/Vector.h>
#include <zir/core/math/region_2d/BoundingRect.h>
#include <zir/core/math/region_2d/BoundingRegion.h>
#include <zir/core/math/region_2d/IntegerRect.h>
#include <zir/core/math/region_2d/PixelGeometry.h>

#include <cmath>
#include <cstddef>
#include <iostream>

namespace {

void show(const char* step, const ZIR::BoundingRegion& region) {
    std::cout << "  " << step << "\n    region " << region << "\n    pixels " << ZIR::pixelBlockOf(region)
              << "\n";
}

} // namespace

// The region of interest of a small chain of image operations on a 1920 x 1080 frame, step by step:
// each operation maps the region its input covers to the region its output covers. A plug-in then
// turns the region into the block of pixels it touches, clips it to the image and walks it in
// tiles.
void runRegionSection() {
    std::cout << "== 2-D regions: the region of interest through a chain of operations ==\n";
    const ZIR::IntegerRect image(ZIR::int2(0, 0), ZIR::size2(1920, 1080));
    ZIR::BoundingRegion roi(ZIR::float2(0, 0), ZIR::float2(1920, 1080));
    show("frame", roi);

    roi.intersect(ZIR::BoundingRect(ZIR::float2(200, 100), ZIR::float2(1400, 900)));
    show("crop to [200, 1400] x [100, 900]", roi);

    roi.dilate(ZIR::BoundingRect(ZIR::float2(-4, -4), ZIR::float2(4, 4)));
    show("blur with a 9 x 9 kernel (dilation by [-4, 4]^2)", roi);

    const float angle = 30.0f * 3.14159265f / 180.0f;
    ZIR::float2x2 rotation;
    rotation(0, 0) = std::cos(angle);
    rotation(0, 1) = -std::sin(angle);
    rotation(1, 0) = std::sin(angle);
    rotation(1, 1) = std::cos(angle);
    roi.transform(rotation);
    show("rotate by 30 degrees about the origin", roi);

    roi.inset(ZIR::float2(2, 2));
    show("inset by 2 pixels on every side", roi);

    ZIR::BoundingRegion nothing = roi;
    nothing.intersect(ZIR::BoundingRect(ZIR::float2(5000, 5000), ZIR::float2(6000, 6000)));
    std::cout << "  a crop outside the image leaves: " << nothing << " (empty: " << std::boolalpha
              << nothing.isEmpty() << std::noboolalpha << ")\n";

    // The pixels to compute: the block the region touches, within the image, in tiles of 512 x 512.
    const ZIR::IntegerRect work = ZIR::intersection(ZIR::pixelBlockOf(roi), image);
    std::cout << "  pixels within the image " << work << ", " << ZIR::pixelCount(work)
              << " pixels, right edge " << ZIR::rightEdge(work) << ", bottom edge " << ZIR::bottomEdge(work)
              << "\n  tiles of 512 x 512:\n";
    std::size_t tiles = 0;
    for (const ZIR::IntegerRect& tile : ZIR::tiles(work, ZIR::size2(512, 512))) {
        std::cout << (tiles % 3 == 0 ? "    " : "  ") << tile << (tiles % 3 == 2 ? "\n" : "");
        ++tiles;
    }
    std::cout << (tiles % 3 == 0 ? "" : "\n") << "  " << tiles << " tiles\n";

    std::cout << "  an empty region touches no pixel: " << ZIR::pixelBlockOf(nothing)
              << "\n  everywhere touches the whole pixel plane: "
              << ZIR::pixelBlockOf(ZIR::BoundingRect::infinitePlane()) << "\n\n";
}
