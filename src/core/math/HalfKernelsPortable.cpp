#include "core/math/HalfKernels.h"

namespace ZIR {
namespace HalfKernels {

namespace {

bool toHalf(const float* in, std::size_t n, half* out) {
    for (std::size_t i = 0; i < n; ++i)
        out[i] = half(in[i]);
    return false; // each overflowing value has raised the condition
}

void toFloat(const half* in, std::size_t n, float* out) {
    for (std::size_t i = 0; i < n; ++i)
        out[i] = in[i];
}

} // namespace

const Path portable = {"portable", &toHalf, &toFloat};

} // namespace HalfKernels
} // namespace ZIR
