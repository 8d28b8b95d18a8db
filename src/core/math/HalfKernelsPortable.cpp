// The portable path: float -> half by the integer steps of the x86 paths, one value at a time and
// without a branch on the value (compilers turn the loop into the target's vector code where they
// can), raising the overflow condition once per run; half -> float by the per-value table.

#include "core/math/HalfKernels.h"

#include <cstdint>
#include <cstring>

namespace ZIR {
namespace Internal {
namespace HalfKernels {

namespace {

// The half pattern of the float with pattern x, as half::convert computes it: normal halves by one
// rebiasing add with the rounding at bit 12; denormal halves from the significand with its leading
// bit shifted right by 113 - E (E the float's exponent field; 31 or more leaves 0), rounded at bit 12;
// 0x7c00 for overflow and infinities; a NaN's top ten significand bits, at least 1; the sign on all
// but +0. overflow is set when x overflows.
std::uint32_t halfBits(std::uint32_t x, bool& overflow) {
    const std::uint32_t a = x & 0x7fffffffu;
    const std::uint32_t rn = (a + (0x1000u - 0x38000000u)) >> 13;
    std::uint32_t shift = 113u - (a >> 23);
    shift = shift < 31u ? shift : 31u; // also for E above 113, where rd is not used
    const std::uint32_t rd = ((((a & 0x7fffffu) | 0x800000u) >> shift) + 0x1000u) >> 13;
    const std::uint32_t top = (a >> 13) & 0x3ffu;
    const std::uint32_t payload = a > 0x7f800000u ? (top != 0 ? top : 1u) : 0u;
    const bool big = a >= 0x477ff000u;
    overflow = overflow | (big & (a < 0x7f800000u));
    std::uint32_t r = a < 0x38800000u ? rd : rn;
    r = big ? (0x7c00u | payload) : r;
    return r | (r != 0 ? (x >> 16) & 0x8000u : 0u);
}

bool toHalf(const float* in, std::size_t n, half* out) {
    bool overflow = false;
    for (std::size_t i = 0; i < n; ++i) {
        std::uint32_t x;
        std::memcpy(&x, &in[i], sizeof x);
        out[i] = half::fromBits(static_cast<unsigned short>(halfBits(x, overflow)));
    }
    return overflow;
}

void toFloat(const half* in, std::size_t n, float* out) {
    for (std::size_t i = 0; i < n; ++i)
        out[i] = in[i];
}

} // namespace

const Path portable = {"portable", &toHalf, &toFloat};

} // namespace HalfKernels
} // namespace Internal
} // namespace ZIR
