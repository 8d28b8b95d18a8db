#ifndef ZIR_CORE_DETAIL_LOGTABLE_H
#define ZIR_CORE_DETAIL_LOGTABLE_H

// Where the log manager keeps the entry of a log number; read by LogManager's inline queries, not
// an interface of its own.
//
// The table is a fixed directory of segments, allocated on demand and never moved or freed while
// the manager lives, so that a published entry can be read without a lock: segment 0 holds numbers
// 0 to 15, and segment s >= 1 the 2^(s+3) numbers from 2^(s+3) on (16 to 31, 32 to 63, ..., 2^31 to
// 2^32 - 1). A number's segment is as large as the numbers below it together, so the table holds
// about as many entries as the largest number used: a number too large for memory fails on its own
// segment's allocation.

#include <zir/core/detail/BitScan.h>

#include <cstddef>
#include <cstdint>

namespace ZIR {
namespace detail {

constexpr unsigned kLogTableSegments = 29;

struct LogTableSlot {
    unsigned segment;
    std::uint32_t offset; // within the segment
};

inline LogTableSlot logTableSlot(std::uint32_t index) {
    // The width of the number, at least 4 bits: segment 0 for numbers below 16.
    const unsigned width = 32u - leadingZeros32(index | 15u);
    const std::uint32_t start = (std::uint32_t{1} << (width - 1)) & ~std::uint32_t{15};
    return LogTableSlot{width - 4, index - start};
}

inline std::size_t logTableSegmentLength(unsigned segment) {
    return segment == 0 ? 16 : std::size_t{1} << (segment + 3);
}

} // namespace detail
} // namespace ZIR

#endif
