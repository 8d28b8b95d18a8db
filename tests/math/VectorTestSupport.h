#ifndef ZIR_TESTS_MATH_VECTORTESTSUPPORT_H
#define ZIR_TESTS_MATH_VECTORTESTSUPPORT_H

// Float helpers and interface probes shared by the vector, matrix and batch tests.

#include "support/BitCasts.h"

#include <zir/core/math/Vector.h>

#include <limits>
#include <sstream>
#include <string>
#include <type_traits>
#include <utility>

namespace ZIRTest {

// A value the compiler cannot see through, so that arithmetic on it happens at run time with
// this build's flags instead of being folded while compiling.
inline float opaque(float f) {
    volatile float v = f;
    return v;
}

const float kNaN = std::numeric_limits<float>::quiet_NaN();
const float kInf = std::numeric_limits<float>::infinity();

// The bit patterns of a vector's (or matrix's) components, for exact comparison; every NaN
// shows as "nan", whatever its payload.
template <class V> std::string bitString(const V& v) {
    std::ostringstream os;
    os << std::hex;
    for (const float& f : v) {
        if (f != f)
            os << "nan ";
        else
            os << floatBits(f) << ' ';
    }
    return os.str();
}

template <class T> std::string text(const T& value) {
    std::ostringstream os;
    os << value;
    return os.str();
}

// Probes: does the expression compile for these operand types?
#define ZIR_TEST_BINARY_PROBE(Name, OP)                                                                      \
    template <class A, class B, class = void> struct Name : std::false_type {};                              \
    template <class A, class B>                                                                              \
    struct Name<A, B, std::void_t<decltype(std::declval<A>() OP std::declval<B>())>> : std::true_type {};

ZIR_TEST_BINARY_PROBE(HasPlus, +)
ZIR_TEST_BINARY_PROBE(HasMinus, -)
ZIR_TEST_BINARY_PROBE(HasTimes, *)
ZIR_TEST_BINARY_PROBE(HasDivide, /)
ZIR_TEST_BINARY_PROBE(HasModulo, %)
ZIR_TEST_BINARY_PROBE(HasGreater, >)
ZIR_TEST_BINARY_PROBE(HasLessEqual, <=)
ZIR_TEST_BINARY_PROBE(HasGreaterEqual, >=)
ZIR_TEST_BINARY_PROBE(HasLess, <)
ZIR_TEST_BINARY_PROBE(HasEqual, ==)
#undef ZIR_TEST_BINARY_PROBE

template <class A, class = void> struct HasUnaryMinus : std::false_type {};
template <class A> struct HasUnaryMinus<A, std::void_t<decltype(-std::declval<A>())>> : std::true_type {};

template <class A, class = void> struct HasDot : std::false_type {};
template <class A>
struct HasDot<A, std::void_t<decltype(dot(std::declval<A>(), std::declval<A>()))>> : std::true_type {};

} // namespace ZIRTest

#endif
