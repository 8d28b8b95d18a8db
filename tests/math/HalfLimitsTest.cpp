// What generic code asks of half: numeric_limits, hashing, constexpr construction and queries,
// noexcept, and a trivial, trivially copyable type.

#include <zir/core/math/Half.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <limits>
#include <type_traits>
#include <unordered_set>

using ZIR::half;

namespace {

using Limits = std::numeric_limits<half>;

static_assert(std::is_trivially_copyable<half>::value, "half copies as its bits");
static_assert(std::is_trivially_default_constructible<half>::value, "half() leaves the bits unset");
// Two bytes and standard layout leave no room for padding or any further member.
static_assert(std::is_standard_layout<half>::value && sizeof(half) == 2, "half is its 16 bits");

// constexpr construction, queries, negation and the special values
static_assert(half::fromBits(0x3c00).bits() == 0x3c00, "");
// Negation flips only the sign bit: 0x3c00 with 0x8000 set is 0xbc00.
static_assert((-half::fromBits(0x3c00)).bits() == 0xbc00, "");
static_assert(half::posInf().isInfinity() && !half::posInf().isNegative(), "");
static_assert(half::negInf().bits() == 0xfc00 && half::negInf().isNegative(), "");
static_assert(half::qNan().isNan() && half::sNan().isNan() && !half::qNan().isFinite(), "");
static_assert(half::fromBits(0x0001).isDenormalized() && !half::fromBits(0x0001).isNormalized(), "");
// 0x8000 is minus zero and must still count as zero. 0x0400 is the lowest pattern with a nonzero
// exponent field, hence the first normalized one, just above the denormals.
static_assert(half::fromBits(0x8000).isZero() && half::fromBits(0x0400).isNormalized(), "");
static_assert(Limits::max().bits() == 0x7bff, "numeric_limits answers in constant expressions");

// noexcept on every member that cannot fail
static_assert(noexcept(half(1.0f)) && noexcept(float(half())) && noexcept(half() = 1.0f), "");
// The operand of noexcept is not evaluated, so these lines run nothing; they check the
// temporaries' construction along with the call itself.
static_assert(noexcept(half::fromBits(0)) && noexcept(half().bits()) && noexcept(half().setBits(0)), "");
static_assert(noexcept(-half()) && noexcept(half().round(3)) && noexcept(half().isNan()), "");
static_assert(noexcept(half() += half()) && noexcept(half() -= 1.0f) && noexcept(half() *=
                                                                                 half()) && noexcept(half() /=
                                                                                                     1.0f),
              "");
static_assert(noexcept(std::hash<half>()(half())), "");

// Compares patterns because the NaN rows would fail any comparison by value. The patterns decode
// by hand: epsilon 0x1400 has exponent field 5, so it is 2^(5-15) = 2^-10, and round_error 0x3800
// has field 14, so it is 0.5.
TEST(HalfLimitsTest, EveryValueByItsBits) {
    struct Case {
        const char* what;
        half value;
        std::uint16_t bits;
    } const cases[] = {
        {"min", Limits::min(), 0x0400},
        {"max", Limits::max(), 0x7bff},
        {"lowest", Limits::lowest(), 0xfbff},
        {"epsilon", Limits::epsilon(), 0x1400},
        {"round_error", Limits::round_error(), 0x3800},
        {"infinity", Limits::infinity(), 0x7c00},
        {"quiet_NaN", Limits::quiet_NaN(), 0x7fff},
        {"signaling_NaN", Limits::signaling_NaN(), 0x7dff},
        {"denorm_min", Limits::denorm_min(), 0x0001},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.value.bits(), c.bits) << c.what;
}

TEST(HalfLimitsTest, ValuesMeanWhatTheirNamesSay) {
    // numeric_limits counts exponents one higher than the power of two of the leading bit, hence
    // the - 1: min_exponent is -13 and the smallest normalized half is 2^-14.
    EXPECT_EQ(float(Limits::min()), std::ldexp(1.0f, Limits::min_exponent - 1));
    EXPECT_EQ(float(Limits::max()), 65504.0f);
    EXPECT_EQ(float(Limits::lowest()), -65504.0f);
    EXPECT_EQ(float(Limits::epsilon()), float(half::fromBits(0x3c01)) - 1.0f); // 1 to the next half
    EXPECT_EQ(float(Limits::denorm_min()), std::ldexp(1.0f, -24));
    // The largest half has all 11 significant bits set: (2 - 2^-10) * 2^15 = 65504.
    EXPECT_EQ(float(Limits::max()),
              std::ldexp(2.0f - std::ldexp(1.0f, 1 - Limits::digits), Limits::max_exponent - 1));
    // Each decimal exponent is tested together with the one beyond it, so it must be the exact
    // limit: 10^4 fits under 65504 and 10^5 does not; 10^-4 lies above 2^-14, about 6.1e-5, and
    // 10^-5 below.
    EXPECT_LE(std::pow(10.0f, float(Limits::max_exponent10)), float(Limits::max()));
    EXPECT_GT(std::pow(10.0f, float(Limits::max_exponent10 + 1)), float(Limits::max()));
    EXPECT_GE(std::pow(10.0f, float(Limits::min_exponent10)), float(Limits::min()));
    EXPECT_LT(std::pow(10.0f, float(Limits::min_exponent10 - 1)), float(Limits::min()));
    EXPECT_TRUE(std::isinf(float(Limits::infinity())));
    // the quiet NaN has the quiet bit (bit 9) set, the signalling one has it clear
    EXPECT_NE(Limits::quiet_NaN().bits() & 0x200, 0);
    EXPECT_EQ(Limits::signaling_NaN().bits() & 0x200, 0);
}

TEST(HalfLimitsTest, Traits) {
    EXPECT_TRUE(Limits::is_specialized);
    // 10 stored fraction bits and the implicit leading one. The decimal counts follow from it:
    // digits10 is 10 * log10(2) rounded down, 3, and max_digits10 is 1 + 11 * log10(2), about 4.3,
    // rounded up to 5.
    EXPECT_EQ(Limits::digits, 11);
    EXPECT_EQ(Limits::digits10, 3);
    EXPECT_EQ(Limits::max_digits10, 5);
    EXPECT_EQ(Limits::radix, 2);
    EXPECT_EQ(Limits::min_exponent, -13);
    EXPECT_EQ(Limits::min_exponent10, -4);
    EXPECT_EQ(Limits::max_exponent, 16);
    EXPECT_EQ(Limits::max_exponent10, 4);
    EXPECT_TRUE(Limits::is_signed);
    EXPECT_FALSE(Limits::is_integer);
    EXPECT_FALSE(Limits::is_exact);
    EXPECT_TRUE(Limits::has_infinity);
    EXPECT_TRUE(Limits::has_quiet_NaN);
    EXPECT_TRUE(Limits::has_signaling_NaN);
    EXPECT_EQ(Limits::has_denorm, std::denorm_present);
    EXPECT_FALSE(Limits::has_denorm_loss);
    EXPECT_FALSE(Limits::is_iec559); // ties away from zero, no -0 from float
    EXPECT_TRUE(Limits::is_bounded);
    EXPECT_FALSE(Limits::is_modulo);
    EXPECT_FALSE(Limits::traps);
    EXPECT_FALSE(Limits::tinyness_before);
    // This says only that the nearest value is taken; the way ties go is not part of it, which is
    // why is_iec559 can be false beside it.
    EXPECT_EQ(Limits::round_style, std::round_to_nearest);
    // cv-qualified half answers the same
    EXPECT_EQ(std::numeric_limits<const half>::max().bits(), 0x7bff);
    EXPECT_EQ(std::numeric_limits<const volatile half>::digits, 11);
}

TEST(HalfLimitsTest, DigitsRoundTripThroughText) {
    // max_digits10 significant digits carry every finite half through decimal text and back
    for (std::uint32_t b = 0; b < 0x7c00u; ++b) {
        // Only the non-negative patterns are walked, 0 to 0x7bff. For example 0x3c01 is
        // 1.0009765625, prints as 1.001, and reads back to the nearest multiple of 2^-10 above 1,
        // which is 0x3c01 again.
        const half h = half::fromBits(static_cast<std::uint16_t>(b));
        char text[32];
        std::snprintf(text, sizeof text, "%.*g", Limits::max_digits10, double(float(h)));
        ASSERT_EQ(half(std::strtof(text, nullptr)).bits(), b) << text;
    }
}

TEST(HalfLimitsTest, HashIsEqualForEqualHalvesAndFoldsTheZeros) {
    const std::hash<half> hash;
    // Keys that compare equal must have equal hashes, or an unordered container could miss a
    // stored zero when asked with the other sign.
    EXPECT_EQ(hash(half::fromBits(0x0000)), hash(half::fromBits(0x8000)));
    EXPECT_TRUE(half::fromBits(0x0000) == half::fromBits(0x8000)); // they compare equal through float
    EXPECT_EQ(hash(half(0.1f)), hash(half::fromBits(0x2e66)));
    EXPECT_NE(hash(half(1.0f)), hash(half(-1.0f)));
    std::unordered_set<std::size_t> seen;
    for (std::uint32_t b = 0; b < 0x10000u; ++b)
        seen.insert(hash(half::fromBits(static_cast<std::uint16_t>(b))));
    // Stricter than a hash has to be: no two patterns may collide except the two zeros, so 65536
    // patterns give 65535 hashes. NaNs with different payloads count as different here too.
    EXPECT_EQ(seen.size(), 0x10000u - 1) << "every pattern but -0 hashes on its own";
}

TEST(HalfLimitsTest, HalvesAsUnorderedKeys) {
    // Four initialisers make three keys, since 1.0 appears twice and the second is dropped.
    std::unordered_set<half> keys = {half(1.0f), half(2.0f), half(-0.0f), half(1.0f)};
    EXPECT_EQ(keys.size(), 3u);
    // The lookup uses the raw pattern 0x8000, because a half made from the float -0 does not keep
    // the sign. It succeeds only if both the hash and == treat the zeros as one.
    EXPECT_EQ(keys.count(half::fromBits(0x8000)), 1u) << "-0 finds +0";
    EXPECT_EQ(keys.count(half(2.0f)), 1u);
    EXPECT_EQ(keys.count(half(3.0f)), 0u);
}

} // namespace
