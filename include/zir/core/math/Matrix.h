#ifndef ZIR_CORE_MATH_MATRIX_H
#define ZIR_CORE_MATH_MATRIX_H

// Square single-precision matrices float2x2, float3x3, float4x4: N*N floats in row-major order
// (element (r, c) is begin()[r * N + c]) and nothing else; trivially copyable.
//
// - Default construction gives the identity; the one-value constructor is explicit and sets
//   every element, so a scalar never turns into a matrix (there is no A * s, only s * A).
// - Sums, differences and scaling are one float operation per element. Products, A * B and
//   A * v (v a column vector), accumulate from +0.0f in increasing k, every product and sum
//   rounded on its own: a result whose terms are all -0 is +0.
// - A *= B is A = A * B through a temporary, so A *= A squares A.
// - ==, != and < compare the elements in storage order as the vectors do: +0 == -0, a NaN makes
//   matrices unequal and decides nothing in <.
// - operator() does no range check. Nothing allocates or throws.

#include <zir/core/ZIRCoreExport.h>
#include <zir/core/math/Vector.h>

#include <cstddef>
#include <iosfwd>

namespace ZIR {

#define ZIR_MATRIX(M, N)                                                                                     \
    struct ZIR_CORE_EXPORT M {                                                                               \
        static const std::size_t rows = N;                                                                   \
        static const std::size_t columns = N;                                                                \
        static const std::size_t size = N * N;                                                               \
        M() {                                                                                                \
            detail::forEachIndex<size>(                                                                      \
                [&](std::size_t i) { elements_[i] = i % (N + 1) == 0 ? 1.0f : 0.0f; });                      \
        }                                                                                                    \
        explicit M(float v) {                                                                                \
            detail::forEachIndex<size>([&](std::size_t i) { elements_[i] = v; });                            \
        }                                                                                                    \
        float& operator()(std::size_t row, std::size_t column) { return elements_[row * N + column]; }       \
        const float& operator()(std::size_t row, std::size_t column) const {                                 \
            return elements_[row * N + column];                                                              \
        }                                                                                                    \
        float* begin() { return elements_; }                                                                 \
        const float* begin() const { return elements_; }                                                     \
        float* end() { return elements_ + size; }                                                            \
        const float* end() const { return elements_ + size; }                                                \
                                                                                                             \
    private:                                                                                                 \
        float elements_[N * N];                                                                              \
    };

ZIR_MATRIX(float2x2, 2)
ZIR_MATRIX(float3x3, 3)
ZIR_MATRIX(float4x4, 4)

#undef ZIR_MATRIX

namespace detail {

// r(i, j) = sum over k of a(i, k) * b(k, j), from +0.0f in increasing k, for row-major N x N
// storage; r must not overlap a or b.
template <std::size_t N> inline void multiplyMatrices(const float* a, const float* b, float* r) {
    forEachIndex<N * N>([&](std::size_t ij) {
        const std::size_t i = ij / N, j = ij % N;
        float s = 0.0f;
        forEachIndex<N>([&](std::size_t k) { s += a[i * N + k] * b[k * N + j]; });
        r[ij] = s;
    });
}

// r[i] = sum over j of a(i, j) * v[j], from +0.0f in increasing j.
template <std::size_t N, class V> inline V multiplyVector(const float* a, const V& v) {
    V r;
    forEachIndex<N>([&](std::size_t i) {
        float s = 0.0f;
        forEachIndex<N>([&](std::size_t j) { s += a[i * N + j] * v[j]; });
        r[i] = s;
    });
    return r;
}

} // namespace detail

#define ZIR_MATRIX_FUNCTIONS(M, V, N)                                                                        \
    inline M& operator+=(M& a, const M& b) {                                                                 \
        detail::forEachIndex<M::size>([&](std::size_t i) { a.begin()[i] += b.begin()[i]; });                 \
        return a;                                                                                            \
    }                                                                                                        \
    inline M& operator-=(M& a, const M& b) {                                                                 \
        detail::forEachIndex<M::size>([&](std::size_t i) { a.begin()[i] -= b.begin()[i]; });                 \
        return a;                                                                                            \
    }                                                                                                        \
    inline M operator+(const M& a, const M& b) {                                                             \
        M r(a);                                                                                              \
        return r += b;                                                                                       \
    }                                                                                                        \
    inline M operator-(const M& a, const M& b) {                                                             \
        M r(a);                                                                                              \
        return r -= b;                                                                                       \
    }                                                                                                        \
    inline M operator*(const M& a, const M& b) {                                                             \
        M r(0.0f);                                                                                           \
        detail::multiplyMatrices<N>(a.begin(), b.begin(), r.begin());                                        \
        return r;                                                                                            \
    }                                                                                                        \
    inline M& operator*=(M& a, const M& b) {                                                                 \
        return a = a * b;                                                                                    \
    }                                                                                                        \
    inline M& operator*=(M& a, float s) {                                                                    \
        detail::forEachIndex<M::size>([&](std::size_t i) { a.begin()[i] *= s; });                            \
        return a;                                                                                            \
    }                                                                                                        \
    inline M operator*(float s, const M& a) {                                                                \
        M r(a);                                                                                              \
        return r *= s;                                                                                       \
    }                                                                                                        \
    inline V operator*(const M& a, const V& v) {                                                             \
        return detail::multiplyVector<N>(a.begin(), v);                                                      \
    }                                                                                                        \
    inline bool operator==(const M& a, const M& b) {                                                         \
        return detail::equalElements<M::size>(a.begin(), b.begin());                                         \
    }                                                                                                        \
    inline bool operator!=(const M& a, const M& b) {                                                         \
        return !(a == b);                                                                                    \
    }                                                                                                        \
    inline bool operator<(const M& a, const M& b) {                                                          \
        return detail::lessElements<M::size>(a.begin(), b.begin());                                          \
    }                                                                                                        \
    /* [ [a, b], [c, d] ] with the stream's float inserter and settings; no line end. */                     \
    ZIR_CORE_EXPORT std::ostream& operator<<(std::ostream& os, const M& a);

ZIR_MATRIX_FUNCTIONS(float2x2, float2, 2)
ZIR_MATRIX_FUNCTIONS(float3x3, float3, 3)
ZIR_MATRIX_FUNCTIONS(float4x4, float4, 4)

#undef ZIR_MATRIX_FUNCTIONS

} // namespace ZIR

#endif
