// half: the conversion tables, the conversions outside them, and the stream forms.

#include <zir/core/math/Half.h>

#include <istream>
#include <ostream>

namespace ZIR {

namespace {

// Both tables are computed by the compiler; the library holds them as read-only data.

constexpr unsigned int floatPattern(unsigned int h) {
    const unsigned int s = (h >> 15) & 0x1u;
    int e = static_cast<int>((h >> 10) & 0x1fu);
    unsigned int m = h & 0x3ffu;
    if (e == 0) {
        if (m == 0) {
            return s << 31;
        }
        while ((m & 0x400u) == 0) {
            m <<= 1;
            e -= 1;
        }
        e += 1;
        m &= ~0x400u;
    } else if (e == 31) {
        return (s << 31) | 0x7f800000u | (m << 13);
    }
    return (s << 31) | (static_cast<unsigned int>(e + 112) << 23) | (m << 13);
}

constexpr std::array<half::uif, 1 << 16> makeFloatTable() {
    std::array<half::uif, 1 << 16> table{};
    for (unsigned int h = 0; h < (1u << 16); ++h) {
        table[h].i = floatPattern(h);
    }
    return table;
}

// Entry k (the float's sign and exponent bits): the half's sign and exponent bits for half exponents 1
// to 30, otherwise 0x10000 (plus the sign), less k << 10. The fast path adds (i + 0x1000) >> 13, which
// holds k << 10 plus the rounded significand: for the normal halves that leaves the half, for the
// others a value whose magnitude bits reach 0x10000 (the test that sends them to convert()). Half
// exponent 30 rounding up reaches 0x7c00, which the same test catches.
constexpr std::array<unsigned int, 1 << 9> makeExponentTable() {
    std::array<unsigned int, 1 << 9> table{};
    for (unsigned int k = 0; k < (1u << 9); ++k) {
        const int e = static_cast<int>(k & 0xffu) - 112;
        const unsigned int sign = (k & 0x100u) ? 0x8000u : 0u;
        const unsigned int bits =
            (e <= 0 || e > 30) ? (0x10000u | sign) : ((static_cast<unsigned int>(e) << 10) | sign);
        table[k] = bits - (k << 10);
    }
    return table;
}

constexpr std::array<half::uif, 1 << 16> kFloatTable = makeFloatTable();
constexpr std::array<unsigned int, 1 << 9> kExponentTable = makeExponentTable();

} // namespace

const std::array<half::uif, 1 << 16> half::floatTable_ = kFloatTable;
const std::array<unsigned int, 1 << 9> half::exponentTable_ = kExponentTable;

short half::convert(int i) noexcept {
    const unsigned int bits = static_cast<unsigned int>(i);
    const unsigned int s = (bits >> 16) & 0x8000u;
    int e = static_cast<int>((bits >> 23) & 0xffu) - 112;
    unsigned int m = bits & 0x7fffffu;

    unsigned int h;
    if (e <= 0) {
        if (e < -10) {
            return 0;
        }
        m = (m | 0x800000u) >> (1 - e);
        if (m & 0x1000u) {
            m += 0x2000u;
        }
        h = s | (m >> 13);
    } else if (e == 143) {
        if (m == 0) {
            h = s | 0x7c00u;
        } else {
            m >>= 13;
            h = s | 0x7c00u | m | (m == 0 ? 1u : 0u);
        }
    } else {
        if (m & 0x1000u) {
            m += 0x2000u;
            if (m & 0x800000u) {
                m = 0;
                e += 1;
            }
        }
        if (e > 30) {
            overflow();
            h = s | 0x7c00u;
        } else {
            h = s | (static_cast<unsigned int>(e) << 10) | (m >> 13);
        }
    }
    return static_cast<short>(h);
}

float half::overflow() noexcept {
    volatile float f = 1e10f;
    for (int k = 0; k < 10; ++k) {
        f = f * f;
    }
    return f;
}

std::ostream& operator<<(std::ostream& os, half h) {
    os << float(h);
    return os;
}

std::istream& operator>>(std::istream& is, half& h) {
    float f = 0.0f;
    if (is >> f) {
        h = f;
    }
    return is;
}

} // namespace ZIR
