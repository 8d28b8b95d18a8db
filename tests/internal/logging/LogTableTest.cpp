// Where the log manager keeps the entry of a log number: the segment and the place in it.

#include "core/logging/LogTable.h"

#include <gtest/gtest.h>

#include <cstdint>

using namespace ZIR::Internal;

TEST(LogTable, SlotsOfNumbers) {
    struct Case {
        std::uint32_t index;
        unsigned segment;
        std::uint32_t offset;
    };
    const Case cases[] = {
        {0, 0, 0},
        {15, 0, 15},
        {16, 1, 0},
        {31, 1, 15},
        {32, 2, 0},
        {63, 2, 31},
        {64, 3, 0},
        {1000, 6, 1000 - 512},
        {0x7fffffffu, 27, 0x3fffffffu},
        {0x80000000u, 28, 0},
        {0xffffffffu, 28, 0x7fffffffu},
    };
    for (const Case& c : cases) {
        const LogTableSlot slot = logTableSlot(c.index);
        EXPECT_EQ(slot.segment, c.segment) << c.index;
        EXPECT_EQ(slot.offset, c.offset) << c.index;
    }
}

// The segments follow each other without gap or overlap, and the last ends with the largest
// number: each slot lies inside its segment, and segment s starts where the ones before it end.
TEST(LogTable, SegmentsCoverEveryNumberOnce) {
    std::uint64_t start = 0;
    for (unsigned s = 0; s < kLogTableSegments; ++s) {
        const std::uint64_t length = logTableSegmentLength(s);
        const std::uint32_t first = static_cast<std::uint32_t>(start);
        const std::uint32_t last = static_cast<std::uint32_t>(start + length - 1);
        EXPECT_EQ(logTableSlot(first).segment, s);
        EXPECT_EQ(logTableSlot(first).offset, 0u);
        EXPECT_EQ(logTableSlot(last).segment, s);
        EXPECT_EQ(logTableSlot(last).offset, length - 1);
        start += length;
    }
    EXPECT_EQ(start, std::uint64_t{1} << 32);
}
