#ifndef ZIR_CORE_MATH_HALF_H
#define ZIR_CORE_MATH_HALF_H

#include <zir/core/ZIRCoreExport.h>

#include <array>
#include <cstddef>
#include <functional>
#include <iosfwd>
#include <limits>

namespace ZIR {

// A 16-bit IEEE 754 binary16 value: sign bit 15, exponent bits 14-10 (bias 15), significand bits 9-0.
// Arithmetic converts to float and back. half -> float is exact. float -> half rounds to nearest with
// ties away from zero and never yields -0 (zeros and magnitudes below 2^-25 give +0). Finite floats of
// magnitude 65520 or more become signed infinities and raise the floating-point overflow condition
// (with inexact, which accompanies every overflow); infinities keep their sign and raise nothing; a
// NaN stays a NaN with its sign and the top ten bits of its significand (bit 0 set when those are all
// zero). Nothing throws, nothing allocates, and the conversion tables are constant, so every
// operation is safe from any thread.
// A default-constructed half is uninitialised, as a float is: assign it before reading it. half is
// trivially copyable; fromBits, bits, negation, classification and the special values are constexpr.
// Two halves compare through float: +0 equals -0 and a NaN equals nothing. Whole runs convert with
// ConvertToHalf and ConvertToFloat (HalfOperations.h), with the same results.
class ZIR_CORE_EXPORT half {
public:
    // Passes a float's 32-bit pattern.
    union uif {
        unsigned int i;
        float f;
    };

    half() = default;
    inline half(float f) noexcept;
    inline half& operator=(float f) noexcept;

    // The half with the given pattern.
    static constexpr half fromBits(unsigned short bits) noexcept;

    inline operator float() const noexcept;

    constexpr half operator-() const noexcept;

    // Each converts *this (and a half operand) to float, performs one float operation with *this on
    // the left and converts the result back.
    inline half& operator+=(half h) noexcept;
    inline half& operator+=(float f) noexcept;
    inline half& operator-=(half h) noexcept;
    inline half& operator-=(float f) noexcept;
    inline half& operator*=(half h) noexcept;
    inline half& operator*=(float f) noexcept;
    inline half& operator/=(half h) noexcept;
    inline half& operator/=(float f) noexcept;

    // Rounds the exponent-and-significand field to n significand bits, halves going up in magnitude.
    // n >= 10 returns *this. Where rounding would reach the infinity range the field is truncated
    // instead (0x7bff with n = 0 gives 0x7800). Infinities and NaNs come back unchanged.
    inline half round(unsigned int n) const noexcept;

    constexpr bool isFinite() const noexcept;
    constexpr bool isNormalized() const noexcept;
    constexpr bool isDenormalized() const noexcept;
    constexpr bool isZero() const noexcept;
    constexpr bool isNan() const noexcept;
    constexpr bool isInfinity() const noexcept;
    constexpr bool isNegative() const noexcept;

    static constexpr half posInf() noexcept;
    static constexpr half negInf() noexcept;
    static constexpr half qNan() noexcept;
    static constexpr half sNan() noexcept;

    constexpr unsigned short bits() const noexcept;
    inline void setBits(unsigned short bits) noexcept;

private:
    struct BitsTag {};
    constexpr half(BitsTag, unsigned short bits) noexcept : bits_(bits) {}

    static inline uif toFloat(std::size_t i) noexcept;
    static inline unsigned int eLut(std::size_t i) noexcept;

    // Float-to-half for results that are zero or denormal, overflowing, or from infinities and NaNs;
    // i is the float's pattern. Cold: the compiler moves the call out of the path of a converting
    // loop. Pure: it reads and writes no memory of the caller's (the overflow condition it may raise
    // is floating-point state, as that of an inline float operation), so a loop around half(float)
    // keeps its pointers and bounds in registers instead of reloading them for every value because
    // of the rare call. half(float) keeps the call even when its result goes unused, for the
    // condition's sake.
    [[gnu::pure, gnu::cold]] static short convert(int i) noexcept;
    // Raises the single-precision overflow condition; returns +infinity.
    static float overflow() noexcept;

    // Indexed by the half pattern: the exact float value.
    static const std::array<uif, 1 << 16> floatTable_;
    // Indexed by the float's top nine bits k (sign and exponent). With E = the half sign and exponent
    // bits for half exponents 1 to 30, or 0x10000 plus the sign bit for every float that needs
    // convert(), the entry is E - (k << 10) modulo 2^32: adding the float's pattern, rounded at bit 12
    // and shifted right by 13, cancels k again and leaves E plus the rounded significand.
    static const std::array<unsigned int, 1 << 9> exponentTable_;

    unsigned short bits_;
};

// Inserts float(h) with the stream's float inserter.
ZIR_CORE_EXPORT std::ostream& operator<<(std::ostream& os, half h);
// Extracts a float and converts it. On failure the stream's failure state is set and h is left
// unchanged.
ZIR_CORE_EXPORT std::istream& operator>>(std::istream& is, half& h);

// ---- inline members: both conversions inline into the caller ------------------------------------

inline half::uif half::toFloat(std::size_t i) noexcept {
    return floatTable_[i];
}

inline unsigned int half::eLut(std::size_t i) noexcept {
    return exponentTable_[i];
}

// One table load, an add and a shift give the result for every float whose half is normal; a result
// of 0x7c00 or more in magnitude (a half exponent 30 that rounds up into the infinities) or the
// marker of a table entry sends the float to convert(), which raises the overflow condition. Zeros
// are told apart behind that test, still inline.
inline half::half(float f) noexcept {
    uif x;
    x.f = f;
    const unsigned int r = eLut(x.i >> 23) + ((x.i + 0x00001000u) >> 13);
    if ((r & ~0x8000u) < 0x7c00u) {
        bits_ = static_cast<unsigned short>(r);
    } else if ((x.i & 0x7fffffffu) == 0) { // +0 and -0, tested on the bits: one integer branch
        bits_ = 0;
    } else {
        bits_ = static_cast<unsigned short>(convert(static_cast<int>(x.i)));
#if defined(__GNUC__)
        __asm__ volatile("" : : "r"(bits_)); // a use of the result: the call stays, and so does its condition
#endif
    }
}

inline half& half::operator=(float f) noexcept {
    *this = half(f);
    return *this;
}

constexpr half half::fromBits(unsigned short bits) noexcept {
    return half(BitsTag(), bits);
}

inline half::operator float() const noexcept {
    return toFloat(bits_).f;
}

constexpr half half::operator-() const noexcept {
    return fromBits(static_cast<unsigned short>(bits_ ^ 0x8000u));
}

inline half& half::operator+=(half h) noexcept {
    *this = half(float(*this) + float(h));
    return *this;
}

inline half& half::operator+=(float f) noexcept {
    *this = half(float(*this) + f);
    return *this;
}

inline half& half::operator-=(half h) noexcept {
    *this = half(float(*this) - float(h));
    return *this;
}

inline half& half::operator-=(float f) noexcept {
    *this = half(float(*this) - f);
    return *this;
}

inline half& half::operator*=(half h) noexcept {
    *this = half(float(*this) * float(h));
    return *this;
}

inline half& half::operator*=(float f) noexcept {
    *this = half(float(*this) * f);
    return *this;
}

inline half& half::operator/=(half h) noexcept {
    *this = half(float(*this) / float(h));
    return *this;
}

inline half& half::operator/=(float f) noexcept {
    *this = half(float(*this) / f);
    return *this;
}

inline half half::round(unsigned int n) const noexcept {
    if (n >= 10 || (bits_ & 0x7c00u) == 0x7c00u) {
        return *this;
    }
    const unsigned int s = bits_ & 0x8000u;
    unsigned int e = bits_ & 0x7fffu;
    e >>= 9 - n;
    e += e & 1u;
    e <<= 9 - n;
    if (e >= 0x7c00u) {
        e = static_cast<unsigned int>(bits_) >> (10 - n) << (10 - n);
    }
    half h;
    h.bits_ = static_cast<unsigned short>(s | e);
    return h;
}

constexpr bool half::isFinite() const noexcept {
    return ((bits_ >> 10) & 0x1fu) != 31;
}

constexpr bool half::isNormalized() const noexcept {
    const unsigned int e = (bits_ >> 10) & 0x1fu;
    return e > 0 && e < 31;
}

constexpr bool half::isDenormalized() const noexcept {
    return ((bits_ >> 10) & 0x1fu) == 0 && (bits_ & 0x3ffu) != 0;
}

constexpr bool half::isZero() const noexcept {
    return (bits_ & 0x7fffu) == 0;
}

constexpr bool half::isNan() const noexcept {
    return ((bits_ >> 10) & 0x1fu) == 31 && (bits_ & 0x3ffu) != 0;
}

constexpr bool half::isInfinity() const noexcept {
    return ((bits_ >> 10) & 0x1fu) == 31 && (bits_ & 0x3ffu) == 0;
}

constexpr bool half::isNegative() const noexcept {
    return (bits_ & 0x8000u) != 0;
}

constexpr half half::posInf() noexcept {
    return fromBits(0x7c00);
}

constexpr half half::negInf() noexcept {
    return fromBits(0xfc00);
}

constexpr half half::qNan() noexcept {
    return fromBits(0x7fff);
}

constexpr half half::sNan() noexcept {
    return fromBits(0x7dff);
}

constexpr unsigned short half::bits() const noexcept {
    return bits_;
}

inline void half::setBits(unsigned short bits) noexcept {
    bits_ = bits;
}

} // namespace ZIR

namespace std {

// binary16: 11 significand bits, exponents -14 to 15, denormals, infinities and both kinds of NaN.
// is_iec559 is false: the format is IEEE 754 binary16, but conversions from float round ties away
// from zero and never give -0, so the arithmetic (a float operation, then that conversion) is not
// the standard's correctly rounded binary16 arithmetic (2048 + 1 gives 2050, 0 * -1 gives +0).
// tinyness_before is false: no conversion raises the underflow condition, so tininess is never
// detected, before rounding or after. traps is false as for float: an overflow raises the
// floating-point overflow condition, which traps only where a client unmasks it.
template <> class numeric_limits<ZIR::half> {
public:
    static constexpr bool is_specialized = true;
    static constexpr ZIR::half min() noexcept { return ZIR::half::fromBits(0x0400); }    // 2^-14
    static constexpr ZIR::half max() noexcept { return ZIR::half::fromBits(0x7bff); }    // 65504
    static constexpr ZIR::half lowest() noexcept { return ZIR::half::fromBits(0xfbff); } // -65504
    static constexpr int digits = 11;
    static constexpr int digits10 = 3;
    static constexpr int max_digits10 = 5;
    static constexpr bool is_signed = true;
    static constexpr bool is_integer = false;
    static constexpr bool is_exact = false;
    static constexpr int radix = 2;
    static constexpr ZIR::half epsilon() noexcept { return ZIR::half::fromBits(0x1400); }     // 2^-10
    static constexpr ZIR::half round_error() noexcept { return ZIR::half::fromBits(0x3800); } // 0.5
    static constexpr int min_exponent = -13;
    static constexpr int min_exponent10 = -4;
    static constexpr int max_exponent = 16;
    static constexpr int max_exponent10 = 4;
    static constexpr bool has_infinity = true;
    static constexpr bool has_quiet_NaN = true;
    static constexpr bool has_signaling_NaN = true;
    static constexpr float_denorm_style has_denorm = denorm_present;
    static constexpr bool has_denorm_loss = false;
    static constexpr ZIR::half infinity() noexcept { return ZIR::half::posInf(); }
    static constexpr ZIR::half quiet_NaN() noexcept { return ZIR::half::qNan(); }
    static constexpr ZIR::half signaling_NaN() noexcept { return ZIR::half::sNan(); }
    static constexpr ZIR::half denorm_min() noexcept { return ZIR::half::fromBits(0x0001); } // 2^-24
    static constexpr bool is_iec559 = false;
    static constexpr bool is_bounded = true;
    static constexpr bool is_modulo = false;
    static constexpr bool traps = false;
    static constexpr bool tinyness_before = false;
    static constexpr float_round_style round_style = round_to_nearest;
};

// Hashes the pattern, with -0 taken as +0: halves compare through float, where +0 == -0, so the two
// zeros hash equally as equal keys must. Every other pattern hashes on its own (a NaN equals nothing,
// so its hash is never consulted for a match).
template <> struct hash<ZIR::half> {
    std::size_t operator()(ZIR::half h) const noexcept {
        return hash<unsigned short>()(h.isZero() ? static_cast<unsigned short>(0) : h.bits());
    }
};

} // namespace std

#endif
