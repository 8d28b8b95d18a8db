// The vectors' out-of-line parts: dimension constants, text forms and checked integer division.

#include <zir/core/math/Vector.h>

#include <zir/core/exceptions/Assert.h>

#include <limits>
#include <ostream>

namespace ZIR {

// Prints vectors as parenthesised lists and divides integer vectors component by component once
// the divisors have been checked. Templates hold the loops and checks, and two macros stamp out
// the operators for each concrete type. Binary / and % copy the left operand and go through /= and
// %=, so both forms meet the same checks.
const std::size_t float2::dimension;
const std::size_t float3::dimension;
const std::size_t float4::dimension;
const std::size_t int2::dimension;
const std::size_t int3::dimension;
const std::size_t int4::dimension;
const std::size_t size2::dimension;
const std::size_t size3::dimension;
const std::size_t size4::dimension;
const std::size_t bool2::dimension;
const std::size_t bool3::dimension;
const std::size_t bool4::dimension;

namespace {

template <class V> std::ostream& writeVector(std::ostream& os, const V& v) {
    os << "(";
    for (std::size_t i = 0; i < V::dimension; ++i) {
        if (i != 0)
            os << ", ";
        os << v[i];
    }
    return os << ")";
}

// The divisor check comes first for every component, so a failing division leaves a unchanged.
template <class V> void checkIntDivisors(const V& a, const V& b) {
    for (std::size_t i = 0; i < V::dimension; ++i) {
        ZIR_ASSERT(b[i] != 0);
        // The lowest int divided by -1 has no int result, as the positive range is one shorter,
        // and C++ leaves both / and % undefined there.
        ZIR_ASSERT(a[i] != std::numeric_limits<int>::min() || b[i] != -1);
    }
}

// Unsigned division cannot overflow, so zero is the only divisor to reject. The unnamed first
// parameter keeps the CHECK(a, b) call in ZIR_INTEGER_DIVISION valid for both checkers.
template <class V> void checkSizeDivisors(const V&, const V& b) {
    for (std::size_t i = 0; i < V::dimension; ++i)
        ZIR_ASSERT(b[i] != 0);
}

} // namespace

#define ZIR_VECTOR_OUTPUT(V)                                                                                 \
    std::ostream& operator<<(std::ostream& os, const V& v) {                                                 \
        return writeVector(os, v);                                                                           \
    }

// With (7, 9) and (2, 4), / gives (3, 2) and % gives (1, 1).
#define ZIR_INTEGER_DIVISION(V, CHECK)                                                                       \
    V& operator/=(V& a, const V& b) {                                                                        \
        CHECK(a, b);                                                                                         \
        for (std::size_t i = 0; i < V::dimension; ++i)                                                       \
            a[i] /= b[i];                                                                                    \
        return a;                                                                                            \
    }                                                                                                        \
    V& operator%=(V& a, const V& b) {                                                                        \
        CHECK(a, b);                                                                                         \
        for (std::size_t i = 0; i < V::dimension; ++i)                                                       \
            a[i] %= b[i];                                                                                    \
        return a;                                                                                            \
    }                                                                                                        \
    V operator/(const V& a, const V& b) {                                                                    \
        V r(a);                                                                                              \
        return r /= b;                                                                                       \
    }                                                                                                        \
    V operator%(const V& a, const V& b) {                                                                    \
        V r(a);                                                                                              \
        return r %= b;                                                                                       \
    }

ZIR_VECTOR_OUTPUT(float2)
ZIR_VECTOR_OUTPUT(float3)
ZIR_VECTOR_OUTPUT(float4)
ZIR_VECTOR_OUTPUT(int2)
ZIR_VECTOR_OUTPUT(int3)
ZIR_VECTOR_OUTPUT(int4)
ZIR_VECTOR_OUTPUT(size2)
ZIR_VECTOR_OUTPUT(size3)
ZIR_VECTOR_OUTPUT(size4)
ZIR_VECTOR_OUTPUT(bool2)
ZIR_VECTOR_OUTPUT(bool3)
ZIR_VECTOR_OUTPUT(bool4)

ZIR_INTEGER_DIVISION(int2, checkIntDivisors)
ZIR_INTEGER_DIVISION(int3, checkIntDivisors)
ZIR_INTEGER_DIVISION(int4, checkIntDivisors)
ZIR_INTEGER_DIVISION(size2, checkSizeDivisors)
ZIR_INTEGER_DIVISION(size3, checkSizeDivisors)
ZIR_INTEGER_DIVISION(size4, checkSizeDivisors)

#undef ZIR_VECTOR_OUTPUT
#undef ZIR_INTEGER_DIVISION

unsigned int nextPowerOfTwo(unsigned int n) {
    if (n == 0)
        return 0;
    // Starting from n - 1 keeps an exact power where it is: 16 becomes 15 and comes back as 16.
    unsigned int m = n - 1;
    // Each step copies the highest set bit further down, doubling the filled run until 32 bits are
    // covered. For n = 17, m goes from binary 10000 through 11000 and 11110 to 11111, and adding 1
    // gives 32.
    m |= m >> 1;
    m |= m >> 2;
    m |= m >> 4;
    m |= m >> 8;
    m |= m >> 16;
    // For n above 2^31 a 32-bit m is all ones here, so the sum wraps to 0.
    return m + 1;
}

bool isPowerOfTwo(unsigned int n) {
    // Subtracting 1 clears the lowest set bit, so the AND is 0 when at most one bit was set: 8 & 7
    // is 0, 6 & 5 is 4. Zero yields true as well.
    return (n & (n - 1)) == 0;
}

// A space follows each value, the last one included, and an empty array writes nothing.
std::ostream& operator<<(std::ostream& os, const std::vector<float, ZIRAllocator<float>>& v) {
    for (float f : v)
        os << f << " ";
    return os;
}

} // namespace ZIR
