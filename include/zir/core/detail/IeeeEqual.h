#ifndef ZIR_CORE_DETAIL_IEEEEQUAL_H
#define ZIR_CORE_DETAIL_IEEEEQUAL_H

// Equality by IEEE rules where that is the meaning (+0 equals -0, a NaN equals nothing): the
// comparison of the vector, matrix and rectangle operators. A detail of those headers, not an
// interface of its own. It is spelled here once so that a client built with -Wfloat-equal, which
// warns about every == of floats, hears nothing from the library's headers.

namespace ZIR {
namespace detail {

#if defined(__GNUC__) // gcc and clang
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wfloat-equal"
#endif
template <class T> constexpr bool ieeeEqual(const T& a, const T& b) {
    return a == b;
}
#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif

} // namespace detail
} // namespace ZIR

#endif
