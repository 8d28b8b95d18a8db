#ifndef ZIR_CORE_MATH_REGION_2D_POINTLIST_H
#define ZIR_CORE_MATH_REGION_2D_POINTLIST_H

// PointList: the points of a convex hull, in order, as the regions return them. Its storage comes
// from the library allocator, so it throws what that allocator throws and never holds null.

#include <zir/core/math/Vector.h>
#include <zir/core/memory/ZIRAllocator.h>

#include <vector>

namespace ZIR {

using PointList = std::vector<float2, ZIRAllocator<float2>>;

} // namespace ZIR

#endif
