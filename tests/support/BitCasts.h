#ifndef ZIR_TESTS_SUPPORT_BITCASTS_H
#define ZIR_TESTS_SUPPORT_BITCASTS_H

// The bit patterns of floats and halves, for exact comparison and for building special values.

#include <zir/core/math/Half.h>

#include <cstdint>
#include <cstring>

namespace ZIRTest {

inline std::uint32_t floatBits(float f) {
    std::uint32_t u;
    std::memcpy(&u, &f, sizeof u);
    return u;
}

inline float floatFromBits(std::uint32_t u) {
    float f;
    std::memcpy(&f, &u, sizeof f);
    return f;
}

inline ZIR::half halfFromBits(std::uint16_t bits) {
    ZIR::half h;
    h.setBits(bits);
    return h;
}

} // namespace ZIRTest

#endif
