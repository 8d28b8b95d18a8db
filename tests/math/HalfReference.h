#ifndef ZIR_TESTS_MATH_HALFREFERENCE_H
#define ZIR_TESTS_MATH_HALFREFERENCE_H

// The half conversions worked out from what their results mean, in double arithmetic: values are
// decoded and encoded with ldexp/frexp and rounded with an explicit ties-away step. Nothing here
// shares code or tables with the library's conversions.

#include "support/BitCasts.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace HalfReference {

using ZIRTest::floatBits;
using ZIRTest::floatFromBits;

inline bool halfIsNan(std::uint16_t h) {
    return (h & 0x7c00u) == 0x7c00u && (h & 0x3ffu) != 0;
}

// The value of a non-NaN half.
inline double halfValue(std::uint16_t h) {
    const int e = (h >> 10) & 0x1f;
    const int m = h & 0x3ff;
    double v;
    if (e == 0) {
        v = std::ldexp(m, -24);
    } else if (e == 31) {
        v = HUGE_VAL;
    } else {
        v = std::ldexp(1024 + m, e - 25);
    }
    return (h & 0x8000u) ? -v : v;
}

// The float pattern half h converts to: its exact value, or for a NaN the float NaN of the same sign
// carrying the ten significand bits at the top of its significand.
inline std::uint32_t halfToFloatBits(std::uint16_t h) {
    if (halfIsNan(h)) {
        return (static_cast<std::uint32_t>(h & 0x8000u) << 16) | 0x7f800000u |
               (static_cast<std::uint32_t>(h & 0x3ffu) << 13);
    }
    return floatBits(static_cast<float>(halfValue(h)));
}

// Encodes magnitude a (a half value, infinity included) with the given sign.
inline std::uint16_t encode(double a, bool negative) {
    const std::uint16_t s = negative ? 0x8000 : 0;
    if (a == 0) {
        return s;
    }
    if (std::isinf(a)) {
        return s | 0x7c00;
    }
    int ex;
    const double fr = std::frexp(a, &ex); // a = fr * 2^ex, fr in [0.5, 1)
    const int binade = ex - 1;
    if (binade < -14) {
        return s | static_cast<std::uint16_t>(std::ldexp(a, 24));
    }
    const int significand = static_cast<int>(std::ldexp(fr, 11)) - 1024;
    return s | static_cast<std::uint16_t>(((binade + 15) << 10) | significand);
}

// Magnitude a rounded to a multiple of 2^scale, halves away from zero.
inline double roundAway(double a, int scale) {
    return std::ldexp(std::floor(std::ldexp(a, -scale) + 0.5), scale);
}

// float -> half: nearest half, ties away from zero; 65520 and above become infinities; results
// of zero are +0; infinities keep their sign; a NaN keeps its sign and the top ten bits of its
// significand, with the lowest of them set when they are all zero.
inline std::uint16_t floatToHalf(float f) {
    const std::uint32_t u = floatBits(f);
    const bool negative = (u >> 31) != 0;
    if (std::isnan(f)) {
        std::uint16_t m = static_cast<std::uint16_t>((u >> 13) & 0x3ffu);
        if (m == 0) {
            m = 1;
        }
        return (negative ? 0x8000 : 0) | 0x7c00 | m;
    }
    const double a = std::fabs(static_cast<double>(f));
    if (std::isinf(a)) {
        return encode(a, negative);
    }
    if (a == 0) {
        return 0;
    }
    int ex;
    std::frexp(a, &ex);
    const int binade = ex - 1;
    const double r = roundAway(a, (binade < -14 ? -14 : binade) - 10);
    if (r == 0) {
        return 0;
    }
    if (r >= 65536.0) {
        return encode(HUGE_VAL, negative);
    }
    return encode(r, negative);
}

// The same float -> half rounding for sweeps in increasing magnitude: the nearest half, ties away
// from zero, is the number of midpoints between adjacent halves (65520 above the largest) that lie
// at or below the magnitude. The cursor walks the midpoints along with the magnitudes it is given.
class MidpointCursor {
public:
    MidpointCursor() : midpoints_(midpoints()) {}

    // float -> half for a float that is not a NaN.
    std::uint16_t operator()(float f) {
        const double a = std::fabs(static_cast<double>(f));
        if (a < last_) {
            k_ = static_cast<std::size_t>(std::upper_bound(midpoints_.begin(), midpoints_.end(), a) -
                                          midpoints_.begin());
        }
        while (k_ < midpoints_.size() && midpoints_[k_] <= a) {
            ++k_;
        }
        last_ = a;
        if (k_ == 0) {
            return 0;
        }
        return static_cast<std::uint16_t>((std::signbit(f) ? 0x8000u : 0u) | k_);
    }

private:
    static const std::vector<double>& midpoints() {
        static const std::vector<double> all = [] {
            std::vector<double> m;
            for (std::uint16_t h = 0; h < 0x7bff; ++h) {
                m.push_back((halfValue(h) + halfValue(static_cast<std::uint16_t>(h + 1))) / 2);
            }
            m.push_back(65520.0);
            return m;
        }();
        return all;
    }

    const std::vector<double>& midpoints_;
    std::size_t k_ = 0;
    double last_ = 0;
};

// Whether converting f raises the overflow condition: a finite float that becomes an infinity.
inline bool floatToHalfOverflows(float f) {
    return std::isfinite(f) && std::fabs(static_cast<double>(f)) >= 65520.0;
}

// half::round(n): the magnitude rounded to n significand bits (a denormal counts as exponent 1),
// halves up in magnitude; a result in the infinity range is truncated instead. Infinities, NaNs
// and n >= 10 come back unchanged; the sign is always kept.
inline std::uint16_t round(std::uint16_t h, unsigned int n) {
    if (n >= 10 || (h & 0x7c00u) == 0x7c00u) {
        return h;
    }
    const bool negative = (h & 0x8000u) != 0;
    const double a = std::fabs(halfValue(h));
    int e = (h >> 10) & 0x1f;
    if (e == 0) {
        e = 1;
    }
    const int scale = e - 15 - static_cast<int>(n);
    double r = roundAway(a, scale);
    if (r >= 65536.0) {
        r = std::ldexp(std::floor(std::ldexp(a, -scale)), scale);
    }
    return encode(r, negative);
}

} // namespace HalfReference

#endif
