// A client built without run-time type information (-fno-rtti), as some plug-in frameworks are:
// the headers compile for it, and the rectangle operations that look at the dynamic type of their
// argument still tell the library's rectangles from its other regions. (Region classes of such a
// client's own carry no type information for that test to read: they need a client built with it.)

#include <zir/core/ZIRCore.h>

#include <gtest/gtest.h>

using namespace ZIR;

namespace {

TEST(NoRttiClient, RectanglesAreToldFromOtherRegions) {
    const BoundingRect rect(float2(4, 4), float2(6, 5));
    const BoundingRegion wrapped(float2(-1, 2), float2(1, 3));
    const BoundingRegionBase& asRegion = rect;

    BoundingRect r(float2(0, 0), float2(2, 2));
    r.include(asRegion);
    EXPECT_EQ(r, BoundingRect(float2(0, 0), float2(6, 5)));
    r.include(wrapped);
    EXPECT_EQ(r, BoundingRect(float2(-1, 0), float2(6, 5)));
    EXPECT_TRUE(r.contains(asRegion));
    EXPECT_TRUE(r.contains(wrapped));
    r.intersect(asRegion);
    EXPECT_EQ(r, BoundingRect(float2(4, 4), float2(6, 5)));
    r.intersect(wrapped);
    EXPECT_TRUE(r.isEmpty());
}

} // namespace
