#ifndef ZIR_TESTS_REGION_2D_PIXELTESTSUPPORT_H
#define ZIR_TESTS_REGION_2D_PIXELTESTSUPPORT_H

// Shared pieces of the pixel geometry tests: the int and size limits, a short block constructor, a
// block's text with every field (toString() prints any empty block as "Empty") and a comparison
// that shows it.

#include <zir/core/math/Vector.h>
#include <zir/core/math/region_2d/IntegerRect.h>

#include <gtest/gtest.h>

#include <cstddef>
#include <limits>
#include <string>

namespace PixelTest {

const int kIntMin = std::numeric_limits<int>::min();
const int kIntMax = std::numeric_limits<int>::max();
const std::size_t kSizeMax = std::numeric_limits<std::size_t>::max();

inline ZIR::IntegerRect B(int x, int y, std::size_t w, std::size_t h) {
    return ZIR::IntegerRect(ZIR::int2(x, y), ZIR::size2(w, h));
}

inline std::string show(const ZIR::IntegerRect& r) {
    return "o=(" + std::to_string(r.offset().x) + ", " + std::to_string(r.offset().y) + ") s=(" +
           std::to_string(r.width()) + ", " + std::to_string(r.height()) + ")";
}

inline ::testing::AssertionResult sameBlock(const ZIR::IntegerRect& actual,
                                            const ZIR::IntegerRect& expected) {
    if (actual == expected)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << show(actual) << ", expected " << show(expected);
}

} // namespace PixelTest

#endif
