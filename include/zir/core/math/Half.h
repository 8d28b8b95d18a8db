#ifndef ZIR_CORE_MATH_HALF_H
#define ZIR_CORE_MATH_HALF_H

#include <zir/core/ZIRCoreExport.h>

#include <array>
#include <cstddef>
#include <iosfwd>

namespace ZIR {

// A 16-bit IEEE 754 binary16 value: sign bit 15, exponent bits 14-10 (bias 15), significand bits 9-0.
// Arithmetic converts to float and back. half -> float is exact. float -> half rounds to nearest with
// ties away from zero and never yields -0 (zeros and magnitudes below 2^-25 give +0). Finite floats of
// magnitude 65520 or more become signed infinities and raise the floating-point overflow condition;
// infinities keep their sign and raise nothing; a NaN stays a NaN with its sign and the top ten bits
// of its significand (bit 0 set when those are all zero). Nothing throws, nothing allocates, and the
// conversion tables are constant, so every operation is safe from any thread.
// A default-constructed half is uninitialised, as a float is: assign it before reading it.
class ZIR_CORE_EXPORT half {
public:
    // Passes a float's 32-bit pattern.
    union uif {
        unsigned int i;
        float f;
    };

    half() = default;
    half(float f);
    half& operator=(float f);

    operator float() const;

    half operator-() const;

    // Each converts *this (and a half operand) to float, performs one float operation with *this on
    // the left and converts the result back.
    half& operator+=(half h);
    half& operator+=(float f);
    half& operator-=(half h);
    half& operator-=(float f);
    half& operator*=(half h);
    half& operator*=(float f);
    half& operator/=(half h);
    half& operator/=(float f);

    // Rounds the exponent-and-significand field to n significand bits, halves going up in magnitude.
    // n >= 10 returns *this. Where rounding would reach the infinity range the field is truncated
    // instead (0x7bff with n = 0 gives 0x7800). Infinities and NaNs come back unchanged.
    half round(unsigned int n) const;

    bool isFinite() const;
    bool isNormalized() const;
    bool isDenormalized() const;
    bool isZero() const;
    bool isNan() const;
    bool isInfinity() const;
    bool isNegative() const;

    static half posInf();
    static half negInf();
    static half qNan();
    static half sNan();

    unsigned short bits() const;
    void setBits(unsigned short bits);

private:
    static uif toFloat(std::size_t i);
    static unsigned short eLut(std::size_t i);

    // Float-to-half for results that are zero or denormal, of half exponent 30, overflowing, or from
    // infinities and NaNs; i is the float's pattern.
    static short convert(int i);
    // Raises the single-precision overflow condition; returns +infinity.
    static float overflow();

    // Indexed by the half pattern: the exact float value.
    static const std::array<uif, 1 << 16> floatTable_;
    // Indexed by the float's top nine bits (sign and exponent): the half's sign and exponent bits
    // for half exponents 1 to 29, 0 for every float that needs convert().
    static const std::array<unsigned short, 1 << 9> exponentTable_;

    unsigned short bits_;
};

// Inserts float(h) with the stream's float inserter.
ZIR_CORE_EXPORT std::ostream& operator<<(std::ostream& os, half h);
// Extracts a float and converts it. On failure the stream's failure state is set and h is left
// unchanged.
ZIR_CORE_EXPORT std::istream& operator>>(std::istream& is, half& h);

// ---- inline members: both conversions inline into the caller ------------------------------------

inline half::uif half::toFloat(std::size_t i) {
    return floatTable_[i];
}

inline unsigned short half::eLut(std::size_t i) {
    return exponentTable_[i];
}

inline half::half(float f) {
    uif x;
    x.f = f;
    if ((x.i & 0x7fffffffu) == 0) { // +0 and -0, tested on the bits: one integer branch
        bits_ = 0;
        return;
    }
    const unsigned int e = eLut(x.i >> 23);
    if (e != 0) {
        bits_ = static_cast<unsigned short>(e + (((x.i & 0x007fffffu) + 0x00001000u) >> 13));
    } else {
        bits_ = static_cast<unsigned short>(convert(static_cast<int>(x.i)));
    }
}

inline half& half::operator=(float f) {
    *this = half(f);
    return *this;
}

inline half::operator float() const {
    return toFloat(bits_).f;
}

inline half half::operator-() const {
    half h;
    h.bits_ = static_cast<unsigned short>(bits_ ^ 0x8000u);
    return h;
}

inline half& half::operator+=(half h) {
    *this = half(float(*this) + float(h));
    return *this;
}

inline half& half::operator+=(float f) {
    *this = half(float(*this) + f);
    return *this;
}

inline half& half::operator-=(half h) {
    *this = half(float(*this) - float(h));
    return *this;
}

inline half& half::operator-=(float f) {
    *this = half(float(*this) - f);
    return *this;
}

inline half& half::operator*=(half h) {
    *this = half(float(*this) * float(h));
    return *this;
}

inline half& half::operator*=(float f) {
    *this = half(float(*this) * f);
    return *this;
}

inline half& half::operator/=(half h) {
    *this = half(float(*this) / float(h));
    return *this;
}

inline half& half::operator/=(float f) {
    *this = half(float(*this) / f);
    return *this;
}

inline half half::round(unsigned int n) const {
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

inline bool half::isFinite() const {
    return ((bits_ >> 10) & 0x1fu) != 31;
}

inline bool half::isNormalized() const {
    const unsigned int e = (bits_ >> 10) & 0x1fu;
    return e > 0 && e < 31;
}

inline bool half::isDenormalized() const {
    return ((bits_ >> 10) & 0x1fu) == 0 && (bits_ & 0x3ffu) != 0;
}

inline bool half::isZero() const {
    return (bits_ & 0x7fffu) == 0;
}

inline bool half::isNan() const {
    return ((bits_ >> 10) & 0x1fu) == 31 && (bits_ & 0x3ffu) != 0;
}

inline bool half::isInfinity() const {
    return ((bits_ >> 10) & 0x1fu) == 31 && (bits_ & 0x3ffu) == 0;
}

inline bool half::isNegative() const {
    return (bits_ & 0x8000u) != 0;
}

inline half half::posInf() {
    half h;
    h.bits_ = 0x7c00;
    return h;
}

inline half half::negInf() {
    half h;
    h.bits_ = 0xfc00;
    return h;
}

inline half half::qNan() {
    half h;
    h.bits_ = 0x7fff;
    return h;
}

inline half half::sNan() {
    half h;
    h.bits_ = 0x7dff;
    return h;
}

inline unsigned short half::bits() const {
    return bits_;
}

inline void half::setBits(unsigned short bits) {
    bits_ = bits;
}

} // namespace ZIR

#endif
