// Built with -mf16c, so Imath's half.h converts with the F16C instructions. The loops call Imath's
// conversion functions (static inline, so this translation unit keeps its own copies) rather than the
// members of Imath::half, whose out-of-line copies the linker could take from either translation unit.

#include "HalfF16cPeer.h"

#include <Imath/half.h>

void imathF16cToHalf(const float* in, std::uint16_t* out, std::size_t n) {
    for (std::size_t i = 0; i < n; ++i)
        out[i] = imath_float_to_half(in[i]);
}

void imathF16cToFloat(const std::uint16_t* in, float* out, std::size_t n) {
    for (std::size_t i = 0; i < n; ++i)
        out[i] = imath_half_to_float(in[i]);
}
