#ifndef ZIR_CORE_MATH_VECTOR_H
#define ZIR_CORE_MATH_VECTOR_H

// Small fixed-size vectors of float, int, size_t and bool: float2..4, int2..4, size2..4, bool2..4.
// Each is a plain, trivially copyable struct of its components x, y[, z[, w]] in index order and
// nothing else, so an array of vectors is an array of components; float4 has the alignment of float.
//
// - Every float operation is one IEEE single-precision operation rounded on its own (no fused
//   multiply-add, no wider intermediate); sums such as dot() start from +0.0f in index order.
// - int +, -, * wrap modulo 2^32; size arithmetic is unsigned modulo 2^64. Integer / and % need
//   non-zero divisors (and, for int, never INT_MIN / -1): a violation throws InternalException.
// - == is IEEE equality per component (+0 == -0, NaN != NaN); < is lexicographic, and a component
//   pair that involves a NaN decides nothing.
// - The one-value constructor is explicit, so a scalar never turns into a vector: there is no
//   vector-times-scalar with the scalar on the right, no division by a scalar, no unary minus.
// - operator<< prints (x, y, ...) with the stream's own inserter for each component, so its
//   precision, flags and boolalpha apply; a field width goes to the "(". No line end.
// - operator[] does no range check. Nothing allocates; only the division checks throw.

#include <zir/core/ZIRCoreExport.h>
#include <zir/core/detail/IeeeEqual.h>
#include <zir/core/memory/ZIRAllocator.h>

#include <cmath>
#include <cstddef>
#include <iosfwd>
#include <utility>
#include <vector>

namespace ZIR {

namespace detail {

// f(0), f(1), ..., f(N - 1) in that order, spelled out while compiling: no loop is left for the
// optimizer to unroll.
template <class F, std::size_t... I> inline void forEachIndex(F&& f, std::index_sequence<I...>) {
    (f(I), ...);
}
template <std::size_t N, class F> inline void forEachIndex(F&& f) {
    forEachIndex(f, std::make_index_sequence<N>());
}

} // namespace detail

// Component access shared by all twelve types: references and pointers into the components.
#define ZIR_VECTOR_ACCESS(T)                                                                                 \
    T& operator[](std::size_t i) {                                                                           \
        return (&x)[i];                                                                                      \
    }                                                                                                        \
    const T& operator[](std::size_t i) const {                                                               \
        return (&x)[i];                                                                                      \
    }                                                                                                        \
    T* begin() {                                                                                             \
        return &x;                                                                                           \
    }                                                                                                        \
    const T* begin() const {                                                                                 \
        return &x;                                                                                           \
    }                                                                                                        \
    T* end() {                                                                                               \
        return &x + dimension;                                                                               \
    }                                                                                                        \
    const T* end() const {                                                                                   \
        return &x + dimension;                                                                               \
    }

// size(), and max()/min(): a component is replaced only when the other one is greater (smaller)
// by an ordered comparison, so a NaN on either side keeps the object's component, and +0/-0 too.
#define ZIR_FLOAT_VECTOR_MEMBERS(V)                                                                          \
    std::size_t size() const {                                                                               \
        return dimension;                                                                                    \
    }                                                                                                        \
    void max(const V& o) {                                                                                   \
        detail::forEachIndex<dimension>([&](std::size_t i) {                                                 \
            if (o[i] > (*this)[i])                                                                           \
                (*this)[i] = o[i];                                                                           \
        });                                                                                                  \
    }                                                                                                        \
    void min(const V& o) {                                                                                   \
        detail::forEachIndex<dimension>([&](std::size_t i) {                                                 \
            if ((*this)[i] > o[i])                                                                           \
                (*this)[i] = o[i];                                                                           \
        });                                                                                                  \
    }

#define ZIR_VECTOR2(V, T, ZERO, EXTRA)                                                                       \
    struct ZIR_CORE_EXPORT V {                                                                               \
        T x, y;                                                                                              \
        static const std::size_t dimension = 2;                                                              \
        V() : x(ZERO), y(ZERO) {}                                                                            \
        explicit V(T v) : x(v), y(v) {}                                                                      \
        V(T vx, T vy) : x(vx), y(vy) {}                                                                      \
        ZIR_VECTOR_ACCESS(T)                                                                                 \
        EXTRA                                                                                                \
    };

#define ZIR_VECTOR3(V, T, ZERO, EXTRA)                                                                       \
    struct ZIR_CORE_EXPORT V {                                                                               \
        T x, y, z;                                                                                           \
        static const std::size_t dimension = 3;                                                              \
        V() : x(ZERO), y(ZERO), z(ZERO) {}                                                                   \
        explicit V(T v) : x(v), y(v), z(v) {}                                                                \
        V(T vx, T vy, T vz) : x(vx), y(vy), z(vz) {}                                                         \
        ZIR_VECTOR_ACCESS(T)                                                                                 \
        EXTRA                                                                                                \
    };

#define ZIR_VECTOR4(V, T, ZERO, EXTRA)                                                                       \
    struct ZIR_CORE_EXPORT V {                                                                               \
        T x, y, z, w;                                                                                        \
        static const std::size_t dimension = 4;                                                              \
        V() : x(ZERO), y(ZERO), z(ZERO), w(ZERO) {}                                                          \
        explicit V(T v) : x(v), y(v), z(v), w(v) {}                                                          \
        V(T vx, T vy, T vz, T vw) : x(vx), y(vy), z(vz), w(vw) {}                                            \
        ZIR_VECTOR_ACCESS(T)                                                                                 \
        EXTRA                                                                                                \
    };

ZIR_VECTOR2(float2, float, 0.0f, ZIR_FLOAT_VECTOR_MEMBERS(float2))
ZIR_VECTOR3(float3, float, 0.0f, ZIR_FLOAT_VECTOR_MEMBERS(float3))
ZIR_VECTOR4(float4, float, 0.0f, ZIR_FLOAT_VECTOR_MEMBERS(float4))
ZIR_VECTOR2(int2, int, 0, )
ZIR_VECTOR3(int3, int, 0, )
ZIR_VECTOR4(int4, int, 0, )
ZIR_VECTOR2(size2, std::size_t, 0, )
ZIR_VECTOR3(size3, std::size_t, 0, )
ZIR_VECTOR4(size4, std::size_t, 0, )
ZIR_VECTOR2(bool2, bool, false, )
ZIR_VECTOR3(bool3, bool, false, )
ZIR_VECTOR4(bool4, bool, false, )

#undef ZIR_VECTOR2
#undef ZIR_VECTOR3
#undef ZIR_VECTOR4
#undef ZIR_FLOAT_VECTOR_MEMBERS
#undef ZIR_VECTOR_ACCESS

namespace detail {

// Two's complement wrap-around without signed overflow.
inline int wrapAdd(int a, int b) {
    return static_cast<int>(static_cast<unsigned>(a) + static_cast<unsigned>(b));
}
inline int wrapSub(int a, int b) {
    return static_cast<int>(static_cast<unsigned>(a) - static_cast<unsigned>(b));
}
inline int wrapMul(int a, int b) {
    return static_cast<int>(static_cast<unsigned>(a) * static_cast<unsigned>(b));
}

// Element-wise comparison over N elements, shared with the matrices.
template <std::size_t N, class T> inline bool equalElements(const T* a, const T* b) {
    bool equal = true;
    forEachIndex<N>([&](std::size_t i) { equal = equal && ieeeEqual(a[i], b[i]); });
    return equal;
}

// The first pair that is ordered either way decides; pairs that are equal or unordered do not.
template <std::size_t N, std::size_t I = 0, class T> inline bool lessElements(const T* a, const T* b) {
    if constexpr (I == N) {
        return false;
    } else {
        if (a[I] > b[I])
            return false;
        if (b[I] > a[I])
            return true;
        return lessElements<N, I + 1>(a, b);
    }
}

// From +0.0f, adding the products in index order.
template <class V> inline float dot(const V& a, const V& b) {
    float s = 0.0f;
    forEachIndex<V::dimension>([&](std::size_t i) { s += a[i] * b[i]; });
    return s;
}

template <class V> inline void normalize(V& a) {
    const float n = std::sqrt(dot(a, a));
    const float r = ieeeEqual(n, 0.0f) ? n : 1.0f / n; // a zero length keeps each component's sign
    forEachIndex<V::dimension>([&](std::size_t i) { a[i] *= r; });
}

} // namespace detail

// a OP= b and a OP b, component by component, each component computed as EXPR from a[i], b[i].
// clang-format off
#define ZIR_VECTOR_OPERATOR(V, OP, EXPR)                                                                     \
    inline V& operator OP##=(V& a, const V& b) {                                                             \
        detail::forEachIndex<V::dimension>([&](std::size_t i) { a[i] = EXPR; });                        \
        return a;                                                                                            \
    }                                                                                                        \
    inline V operator OP(const V& a, const V& b) {                                                           \
        V r(a);                                                                                              \
        return r OP##= b;                                                                                    \
    }
// clang-format on

#define ZIR_VECTOR_COMPARISON(V)                                                                             \
    inline bool operator==(const V& a, const V& b) {                                                         \
        return detail::equalElements<V::dimension>(a.begin(), b.begin());                                    \
    }                                                                                                        \
    inline bool operator!=(const V& a, const V& b) {                                                         \
        return !(a == b);                                                                                    \
    }                                                                                                        \
    inline bool operator<(const V& a, const V& b) {                                                          \
        return detail::lessElements<V::dimension>(a.begin(), b.begin());                                     \
    }                                                                                                        \
    ZIR_CORE_EXPORT std::ostream& operator<<(std::ostream& os, const V& v);

#define ZIR_FLOAT_VECTOR_FUNCTIONS(V)                                                                        \
    ZIR_VECTOR_OPERATOR(V, +, a[i] + b[i])                                                                   \
    ZIR_VECTOR_OPERATOR(V, -, a[i] - b[i])                                                                   \
    ZIR_VECTOR_OPERATOR(V, *, a[i] * b[i])                                                                   \
    ZIR_VECTOR_OPERATOR(V, /, a[i] / b[i])                                                                   \
    inline V& operator*=(V& a, float s) {                                                                    \
        detail::forEachIndex<V::dimension>([&](std::size_t i) { a[i] *= s; });                               \
        return a;                                                                                            \
    }                                                                                                        \
    inline V operator*(float s, const V& a) {                                                                \
        V r(a);                                                                                              \
        return r *= s;                                                                                       \
    }                                                                                                        \
    inline float dot(const V& a, const V& b) {                                                               \
        return detail::dot(a, b);                                                                            \
    }                                                                                                        \
    inline float norm(const V& a) {                                                                          \
        return std::sqrt(detail::dot(a, a));                                                                 \
    }                                                                                                        \
    inline void normalize(V& a) {                                                                            \
        detail::normalize(a);                                                                                \
    }                                                                                                        \
    ZIR_VECTOR_COMPARISON(V)

// Integer division and remainder are out of line: they check their divisors.
#define ZIR_INT_VECTOR_FUNCTIONS(V)                                                                          \
    ZIR_VECTOR_OPERATOR(V, +, detail::wrapAdd(a[i], b[i]))                                                   \
    ZIR_VECTOR_OPERATOR(V, -, detail::wrapSub(a[i], b[i]))                                                   \
    ZIR_VECTOR_OPERATOR(V, *, detail::wrapMul(a[i], b[i]))                                                   \
    ZIR_CORE_EXPORT V& operator/=(V& a, const V& b);                                                         \
    ZIR_CORE_EXPORT V& operator%=(V& a, const V& b);                                                         \
    ZIR_CORE_EXPORT V operator/(const V& a, const V& b);                                                     \
    ZIR_CORE_EXPORT V operator%(const V& a, const V& b);                                                     \
    ZIR_VECTOR_COMPARISON(V)

#define ZIR_SIZE_VECTOR_FUNCTIONS(V)                                                                         \
    ZIR_VECTOR_OPERATOR(V, +, a[i] + b[i])                                                                   \
    ZIR_VECTOR_OPERATOR(V, *, a[i] * b[i])                                                                   \
    ZIR_CORE_EXPORT V& operator/=(V& a, const V& b);                                                         \
    ZIR_CORE_EXPORT V& operator%=(V& a, const V& b);                                                         \
    ZIR_CORE_EXPORT V operator/(const V& a, const V& b);                                                     \
    ZIR_CORE_EXPORT V operator%(const V& a, const V& b);                                                     \
    ZIR_VECTOR_COMPARISON(V)

ZIR_FLOAT_VECTOR_FUNCTIONS(float2)
ZIR_FLOAT_VECTOR_FUNCTIONS(float3)
ZIR_FLOAT_VECTOR_FUNCTIONS(float4)
ZIR_INT_VECTOR_FUNCTIONS(int2)
ZIR_INT_VECTOR_FUNCTIONS(int3)
ZIR_INT_VECTOR_FUNCTIONS(int4)
ZIR_SIZE_VECTOR_FUNCTIONS(size2)
ZIR_SIZE_VECTOR_FUNCTIONS(size3)
ZIR_SIZE_VECTOR_FUNCTIONS(size4)
ZIR_VECTOR_COMPARISON(bool2)
ZIR_VECTOR_COMPARISON(bool3)
ZIR_VECTOR_COMPARISON(bool4)

#undef ZIR_FLOAT_VECTOR_FUNCTIONS
#undef ZIR_INT_VECTOR_FUNCTIONS
#undef ZIR_SIZE_VECTOR_FUNCTIONS
#undef ZIR_VECTOR_COMPARISON
#undef ZIR_VECTOR_OPERATOR

// (a.y*b.z - a.z*b.y, a.z*b.x - a.x*b.z, a.x*b.y - a.y*b.x), each product and difference rounded.
inline float3 cross(const float3& a, const float3& b) {
    return float3(a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x);
}

// The smallest power of two not below n; 0 for n = 0 and for every n above 2^31.
ZIR_CORE_EXPORT unsigned int nextPowerOfTwo(unsigned int n);
// n & (n - 1) == 0: true for 0 as well.
ZIR_CORE_EXPORT bool isPowerOfTwo(unsigned int n);

// Each element followed by one space; nothing at all for an empty container.
ZIR_CORE_EXPORT std::ostream& operator<<(std::ostream& os, const std::vector<float, ZIRAllocator<float>>& v);

} // namespace ZIR

#endif
