/*
 * Checks IntegerRect, a rectangle stored as an int offset and an unsigned size. A zero extent on
 * either axis makes it empty and changes its text to "Empty", but the fields stay readable and
 * still take part in comparison. Further tests cover wrapping translation and padded stream
 * output.
 */
#include <zir/core/math/region_2d/IntegerRect.h>

#include <gtest/gtest.h>

#include <iomanip>
#include <sstream>
#include <string>
#include <vector>

using namespace ZIR;

TEST(IntegerRect, EmptinessSizeAndText) {
    struct Case {
        IntegerRect r;
        bool empty;
        std::size_t width, height;
        const char* text;
    };
    // The last row combines the lowest int with the largest 64-bit extent, so the text must print
    // both without narrowing or a changed sign. The lowest int is written as a subtraction because
    // 2147483648 does not fit an int.
    const std::vector<Case> rows = {
        {IntegerRect(), true, 0, 0, "Empty"},
        {IntegerRect(int2(4, 4), size2(0, 5)), true, 0, 5, "Empty"},
        {IntegerRect(int2(4, 4), size2(5, 0)), true, 5, 0, "Empty"},
        {IntegerRect(int2(1, 2), size2(3, 4)), false, 3, 4, "[o=(1, 2), s=(3, 4)]"},
        {IntegerRect(int2(1, -2), size2(3, 4)), false, 3, 4, "[o=(1, -2), s=(3, 4)]"},
        {IntegerRect(int2(-2147483647 - 1, 0), size2(18446744073709551615u, 1)), false, 18446744073709551615u,
         1, "[o=(-2147483648, 0), s=(18446744073709551615, 1)]"},
    };
    for (const Case& row : rows) {
        SCOPED_TRACE(row.text);
        EXPECT_EQ(row.r.isEmpty(), row.empty);
        EXPECT_EQ(row.r.width(), row.width);
        EXPECT_EQ(row.r.height(), row.height);
        EXPECT_EQ(convertString(row.r.toString()), row.text);
    }
    EXPECT_EQ(IntegerRect(int2(4, 4), size2(0, 5)).offset(), int2(4, 4)); // emptiness keeps the fields
}

TEST(IntegerRect, AccessorsAndTranslation) {
    IntegerRect r(int2(1, 2), size2(3, 4));
    r.translate(int2(-1, 10));
    EXPECT_EQ(r.offset(), int2(0, 12));
    EXPECT_EQ(r.size(), size2(3, 4));
    r.setOffset(int2(2147483647, 0));
    // Moving past the largest int wraps around to the lowest one instead of stopping at the limit.
    r.translate(int2(1, 0));
    EXPECT_EQ(r.offset(), int2(-2147483647 - 1, 0));
    r.setSize(size2(7, 0));
    EXPECT_TRUE(r.isEmpty());
    EXPECT_EQ(r.width(), 7u);
}

TEST(IntegerRect, ComparisonLooksAtEveryField) {
    EXPECT_TRUE(IntegerRect() == IntegerRect(int2(0, 0), size2(0, 0)));
    // Two empty rectangles with different offsets are unequal; equality here does not fold all
    // empty values into one, as it does for BoundingRegion.
    EXPECT_FALSE(IntegerRect(int2(0, 0), size2(0, 0)) == IntegerRect(int2(1, 1), size2(0, 0)));
    EXPECT_TRUE(IntegerRect(int2(0, 0), size2(0, 0)) != IntegerRect(int2(1, 1), size2(0, 0)));
    EXPECT_TRUE(IntegerRect(int2(1, 2), size2(3, 4)) == IntegerRect(int2(1, 2), size2(3, 4)));
    EXPECT_TRUE(IntegerRect(int2(1, 2), size2(3, 4)) != IntegerRect(int2(1, 2), size2(4, 3)));
    IntegerRect r(int2(1, 2), size2(3, 4));
    const IntegerRect& self = r;
    r = self;
    EXPECT_EQ(r, IntegerRect(int2(1, 2), size2(3, 4)));
}

TEST(IntegerRect, StreamPadsTheWholeTextOnce) {
    std::ostringstream os;
    // The text has 20 characters, so a width of 25 puts 5 spaces in front; padding only the first
    // piece written would give another result. The width is used up by each output and is set
    // again for the second rectangle.
    os << std::setw(25) << IntegerRect(int2(1, 2), size2(3, 4)) << "|" << std::left << std::setw(7)
       << IntegerRect() << "|";
    EXPECT_EQ(os.str(), "     [o=(1, 2), s=(3, 4)]|Empty  |");
}
