// The matrices' out-of-line parts: the dimension constants and the text forms.

#include <zir/core/math/Matrix.h>

#include <ostream>

namespace ZIR {

// Defines the static dimension constants outside their classes, which C++ before C++17 requires
// once one is bound to a reference, and prints matrices. The stream operators share one template
// that takes its loop bounds from the matrix type, so a 2x2 matrix comes out as [ [a, b], [c, d]
// ].
const std::size_t float2x2::rows;
const std::size_t float2x2::columns;
const std::size_t float2x2::size;
const std::size_t float3x3::rows;
const std::size_t float3x3::columns;
const std::size_t float3x3::size;
const std::size_t float4x4::rows;
const std::size_t float4x4::columns;
const std::size_t float4x4::size;

namespace {

template <class M> std::ostream& writeMatrix(std::ostream& os, const M& a) {
    os << "[ ";
    for (std::size_t r = 0; r < M::rows; ++r) {
        // Writing the separator before every row but the first leaves none trailing.
        if (r != 0)
            os << ", ";
        os << "[";
        for (std::size_t c = 0; c < M::columns; ++c) {
            if (c != 0)
                os << ", ";
            os << a(r, c);
        }
        os << "]";
    }
    return os << " ]";
}

} // namespace

std::ostream& operator<<(std::ostream& os, const float2x2& a) {
    return writeMatrix(os, a);
}
std::ostream& operator<<(std::ostream& os, const float3x3& a) {
    return writeMatrix(os, a);
}
std::ostream& operator<<(std::ostream& os, const float4x4& a) {
    return writeMatrix(os, a);
}

} // namespace ZIR
