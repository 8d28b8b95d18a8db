// float bits -> half -> float, round(n), the compound operators and the text extraction, each
// checked against the independent reference of the unit tests and the conversion's own properties.
//
// Input: float a (4 bytes), float b (4 bytes), n (1 byte), then text for operator>>.

#include "FuzzCheck.h"

#include "math/HalfReference.h"

#include <zir/core/math/Half.h>

#include <cfenv>
#include <cmath>
#include <cstdint>
#include <sstream>
#include <string>

using ZIR::half;

namespace {

bool sameFloatBits(float x, std::uint32_t bits) {
    return HalfReference::floatBits(x) == bits;
}

// The magnitude order of finite halves and infinities, as floats.
void checkConversion(float f) {
    std::feclearexcept(FE_OVERFLOW);
    const half h(f);
    const bool overflowRaised = std::fetestexcept(FE_OVERFLOW) != 0;
    FUZZ_CHECK(h.bits() == HalfReference::floatToHalf(f));
    FUZZ_CHECK(overflowRaised == HalfReference::floatToHalfOverflows(f));

    // half -> float is exact, and converting it back gives the same half (no negative zero).
    const float back = float(h);
    FUZZ_CHECK(sameFloatBits(back, HalfReference::halfToFloatBits(h.bits())));
    const half again(back);
    FUZZ_CHECK(again.bits() == (h.bits() == 0x8000 ? 0 : h.bits()));

    // Classification agrees with the value.
    FUZZ_CHECK(h.isNan() == std::isnan(back));
    FUZZ_CHECK(h.isInfinity() == std::isinf(back));
    FUZZ_CHECK(h.isFinite() == std::isfinite(back));
    FUZZ_CHECK(h.isZero() == (back == 0.0f));
    FUZZ_CHECK(!(h.isNormalized() && h.isDenormalized()));
    FUZZ_CHECK(h.bits() != 0x8000); // no conversion from float gives -0

    if (std::isnan(f)) {
        FUZZ_CHECK(h.isNan());
        FUZZ_CHECK(h.isNegative() == std::signbit(f));
        return;
    }
    FUZZ_CHECK(!h.isNan());
    if (std::isfinite(back)) {
        // Nearest: no half lies closer to f than the result (ties go away from zero).
        const double error = std::fabs(double(back) - double(f));
        for (int step : {-1, 1}) {
            const int neighbour = int(h.bits() & 0x7fff) + step;
            if (neighbour < 0 || neighbour > 0x7bff)
                continue;
            half n;
            n.setBits(static_cast<unsigned short>((h.bits() & 0x8000) | neighbour));
            const double other = std::fabs(double(float(n)) - double(f));
            FUZZ_CHECK(error < other ||
                       (error == other && std::fabs(double(back)) > std::fabs(double(float(n)))));
        }
    }
}

void checkRound(float f, unsigned n) {
    const half h(f);
    const half r = h.round(n);
    FUZZ_CHECK(r.bits() == HalfReference::round(h.bits(), n));
    if (n >= 10 || !h.isFinite())
        FUZZ_CHECK(r.bits() == h.bits());
    FUZZ_CHECK(r.isNegative() == h.isNegative());
    FUZZ_CHECK(r.isNan() == h.isNan());
    // Rounding to n bits twice changes nothing more.
    FUZZ_CHECK(r.round(n).bits() == r.bits() || r.isNan());
}

void checkArithmetic(float a, float b) {
    const half ha(a), hb(b);
    const float fa = float(ha), fb = float(hb);
    half x = ha;
    x += hb;
    FUZZ_CHECK(x.bits() == HalfReference::floatToHalf(fa + fb));
    x = ha;
    x -= b;
    FUZZ_CHECK(x.bits() == HalfReference::floatToHalf(fa - b));
    x = ha;
    x *= hb;
    FUZZ_CHECK(x.bits() == HalfReference::floatToHalf(fa * fb));
    x = ha;
    x /= hb;
    FUZZ_CHECK(x.bits() == HalfReference::floatToHalf(fa / fb));
    FUZZ_CHECK((-ha).bits() == (ha.bits() ^ 0x8000));
}

void checkExtraction(const std::string& text) {
    std::istringstream expectedStream(text);
    float f = 0;
    expectedStream >> f;

    std::istringstream is(text);
    half h;
    h.setBits(0x1234);
    is >> h;
    FUZZ_CHECK(bool(is) == bool(expectedStream));
    if (is)
        FUZZ_CHECK(h.bits() == HalfReference::floatToHalf(f));
    else
        FUZZ_CHECK(h.bits() == 0x1234); // left unchanged
    std::ostringstream os;
    os << h; // printing any half is defined
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, std::size_t size) {
    FuzzInput in(data, size);
    const float a = HalfReference::floatFromBits(in.take<std::uint32_t>());
    const float b = HalfReference::floatFromBits(in.take<std::uint32_t>());
    const unsigned n = in.take<unsigned char>() % 12;
    checkConversion(a);
    checkConversion(b);
    checkRound(a, n);
    checkArithmetic(a, b);
    checkExtraction(std::string(reinterpret_cast<const char*>(in.data()), in.size()));
    return 0;
}
