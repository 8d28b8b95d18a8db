// float bits -> half -> float, round(n), the compound operators and the text extraction, each
// checked against the independent reference of the unit tests and the conversion's own properties.
//
// The rest of the input, read as a run of floats at whatever alignment it has, goes through the
// batch conversions, which must give the per-value results and raise the overflow condition
// exactly when a per-value conversion of the run would.
//
// Input: float a (4 bytes), float b (4 bytes), n (1 byte), then text for operator>> (and floats).

#include "FuzzCheck.h"

#include "math/HalfReference.h"

#include <zir/core/math/Half.h>
#include <zir/core/math/HalfOperations.h>

#include <cfenv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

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

// The batch forms over the floats of bytes (as many as fit), copied to an offset of 0 to 3 floats.
void checkBatch(const unsigned char* bytes, std::size_t size) {
    const std::size_t n = size / sizeof(float);
    const std::size_t offset = size % 4;
    std::vector<float> floats(n + offset);
    if (n > 0)
        std::memcpy(floats.data() + offset, bytes, n * sizeof(float));
    const float* first = floats.data() + offset;
    bool overflows = false;
    std::vector<ZIR::half> halves(n + 1);
    for (std::size_t i = 0; i < n; ++i)
        overflows |= HalfReference::floatToHalfOverflows(first[i]);
    std::feclearexcept(FE_OVERFLOW);
    ZIR::ConvertToHalf(first, first + n, halves.data() + 1);
    FUZZ_CHECK((std::fetestexcept(FE_OVERFLOW) != 0) == overflows);
    std::vector<float> back(n + 1);
    ZIR::ConvertToFloat(halves.data() + 1, halves.data() + 1 + n, back.data() + 1);
    for (std::size_t i = 0; i < n; ++i) {
        FUZZ_CHECK(halves[1 + i].bits() == HalfReference::floatToHalf(first[i]));
        FUZZ_CHECK(sameFloatBits(back[1 + i], HalfReference::halfToFloatBits(halves[1 + i].bits())));
    }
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
    checkBatch(in.data(), in.size());
    return 0;
}
