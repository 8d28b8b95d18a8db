#include "Sections.h"

#include <zir/core/math/Matrix.h>
#include <zir/core/math/Vector.h>
#include <zir/core/math/region_2d/BoundingRect.h>
#include <zir/core/math/region_2d/BoundingRegion.h>
#include <zir/core/math/region_2d/IntegerRect.h>

#include <cmath>
#include <cstddef>
#include <iostream>

namespace {

// The pixels a region of interest touches.
ZIR::IntegerRect pixelsOf(const ZIR::BoundingRegion& region) {
    if (region.isEmpty())
        return ZIR::IntegerRect();
    const ZIR::BoundingRect r = region.boundingRect();
    const int x0 = static_cast<int>(std::floor(r.minimum().x)),
              y0 = static_cast<int>(std::floor(r.minimum().y));
    const int x1 = static_cast<int>(std::ceil(r.maximum().x)),
              y1 = static_cast<int>(std::ceil(r.maximum().y));
    return ZIR::IntegerRect(ZIR::int2(x0, y0),
                            ZIR::size2(static_cast<std::size_t>(x1 - x0), static_cast<std::size_t>(y1 - y0)));
}

void show(const char* step, const ZIR::BoundingRegion& region) {
    std::cout << "  " << step << "\n    region " << region << "\n    pixels " << pixelsOf(region) << "\n";
}

} // namespace

// The region of interest of a small chain of image operations on a 1920 x 1080 frame, step by step:
// each operation maps the region its input covers to the region its output covers.
void runRegionSection() {
    std::cout << "== 2-D regions: the region of interest through a chain of operations ==\n";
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
              << nothing.isEmpty() << std::noboolalpha << ")\n\n";
}
