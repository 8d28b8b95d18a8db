// BitScan: the position of the highest and of the lowest set bit of a non-zero word; used by
// the inline log queries (LogTable.h) and the library, not an interface of its own.
//
// With the compiler's instruction where it has one (GCC and clang builtins, MSVC intrinsics) and a
// plain loop elsewhere. Both are undefined for zero, as the instructions are.
#ifndef ZIR_CORE_DETAIL_BITSCAN_H
#define ZIR_CORE_DETAIL_BITSCAN_H

#include <cstdint>

#if defined(_MSC_VER) && !defined(__clang__)
#include <intrin.h>
#endif

namespace ZIR {
namespace detail {

// The number of zero bits above the highest set bit of x (x != 0).
inline unsigned leadingZeros32(std::uint32_t x) {
#if defined(__GNUC__) || defined(__clang__)
    return static_cast<unsigned>(__builtin_clz(x));
#elif defined(_MSC_VER)
    unsigned long index = 0;
    _BitScanReverse(&index, x);
    return 31u - static_cast<unsigned>(index);
#else
    unsigned n = 0;
    for (std::uint32_t bit = std::uint32_t{1} << 31; (x & bit) == 0; bit >>= 1)
        ++n;
    return n;
#endif
}

// The number of zero bits below the lowest set bit of x (x != 0).
inline unsigned trailingZeros64(std::uint64_t x) {
#if defined(__GNUC__) || defined(__clang__)
    return static_cast<unsigned>(__builtin_ctzll(x));
#elif defined(_MSC_VER) && (defined(_M_X64) || defined(_M_ARM64))
    unsigned long index = 0;
    _BitScanForward64(&index, x);
    return static_cast<unsigned>(index);
#else
    unsigned n = 0;
    for (; (x & 1u) == 0; x >>= 1)
        ++n;
    return n;
#endif
}

} // namespace detail
} // namespace ZIR

#endif
