// The number facet of the log streams against the standard one: a stream with logStreamLocale()
// and a plain std::ostringstream, given the same flags, width, fill, precision and value, write
// the same characters. Random cases over every inserted type and every flag combination
// (millions in the optimised build, fewer under the sanitizers), then the edges by name.

#include "core/logging/NumberFacet.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <iomanip>
#include <limits>
#include <locale>
#include <random>
#include <sstream>
#include <string>

using ZIR::Internal::logStreamLocale;

namespace {

#if defined(ZIR_TEST_SANITIZED)
constexpr long kCases = 200000;
#else
constexpr long kCases = 3000000;
#endif

// One case: the stream state and which value of which type.
struct Case {
    std::ios_base::fmtflags flags;
    std::streamsize width;
    std::streamsize precision;
    char fill;
};

// One engine feeds each draw, so a run is fixed by its seed and a failing case comes back in the
// next run of the same build. Adding, removing or reordering a draw changes the cases that follow
// it.
class Random {
public:
    explicit Random(std::uint64_t seed) : engine_(seed) {}
    std::uint64_t bits() { return engine_(); }
    // The result is in 0 to n - 1, and n must not be 0. The modulo favours low results slightly,
    // which does not matter for the small n used here.
    unsigned below(unsigned n) { return static_cast<unsigned>(engine_() % n); }
    bool chance(unsigned percent) { return below(100) < percent; }

private:
    std::mt19937_64 engine_;
};

// Draws the stream state alone; the overload further down adds the type and the value.
Case randomCase(Random& random) {
    // Two bits of one group may be set together. The standard facet takes octal or hex only when
    // that bit stands alone, so dec | hex and the full basefield print decimal.
    static const std::ios_base::fmtflags bases[] = {std::ios_base::fmtflags(),
                                                    std::ios_base::dec,
                                                    std::ios_base::oct,
                                                    std::ios_base::hex,
                                                    std::ios_base::dec | std::ios_base::hex,
                                                    std::ios_base::basefield};
    // No bit is the general form, as %g; both bits together, floatfield, are the hexadecimal form,
    // as %a.
    static const std::ios_base::fmtflags notations[] = {std::ios_base::fmtflags(), std::ios_base::fixed,
                                                        std::ios_base::scientific, std::ios_base::floatfield};
    // Only left alone pads behind the text and only internal alone pads after a sign or 0x. The
    // other entries, left | internal among them, pad in front.
    static const std::ios_base::fmtflags adjustments[] = {std::ios_base::fmtflags(),
                                                          std::ios_base::left,
                                                          std::ios_base::right,
                                                          std::ios_base::internal,
                                                          std::ios_base::left | std::ios_base::internal,
                                                          std::ios_base::adjustfield};
    static const std::ios_base::fmtflags singles[] = {std::ios_base::boolalpha, std::ios_base::showbase,
                                                      std::ios_base::showpoint, std::ios_base::showpos,
                                                      std::ios_base::uppercase, std::ios_base::unitbuf};
    // '0' as fill can pass for digits of the number, and '\0' puts zero bytes into the text, which
    // the std::string comparison still counts.
    static const char fills[] = {' ', '*', '0', '_', '\0'};
    Case c;
    c.flags = bases[random.below(6)] | notations[random.below(4)] | adjustments[random.below(6)];
    for (std::ios_base::fmtflags single : singles)
        if (random.chance(25))
            c.flags |= single;
    const unsigned w = random.below(100);
    // Of 100 draws, 40 give no width, 50 give 0 to 39, 5 give -3 and 5 give 300. A width that is
    // not larger than the text adds nothing.
    c.width = w < 40 ? 0 : w < 90 ? static_cast<std::streamsize>(random.below(40)) : w < 95 ? -3 : 300;
    const unsigned p = random.below(100);
    // Of 100 draws, 5 give -1 to -3, 80 give 0 to 17, 12 give 18 to 127 and 3 give 1000. The
    // negative ones are kept because a stream accepts them too.
    c.precision = p < 5    ? -1 - static_cast<std::streamsize>(random.below(3))
                  : p < 85 ? static_cast<std::streamsize>(random.below(18))
                  : p < 97 ? 18 + static_cast<std::streamsize>(random.below(110))
                           : 1000;
    c.fill = fills[random.below(5)];
    return c;
}

// Formats the value on a fresh stream, so nothing carries over from the case before. The two calls
// that check makes differ in the locale alone, so a difference in the text comes from the facet.
template <class Value> std::string written(const Case& c, Value value, bool ours) {
    std::ostringstream out;
    if (ours)
        out.imbue(logStreamLocale());
    // Replaces the whole flag set, the default dec included, so the stream has exactly the bits of
    // the case.
    out.flags(c.flags);
    out.width(c.width);
    out.precision(c.precision);
    out.fill(c.fill);
    out << value;
    out << "|"; // the width is used up: the next insertion is not padded
    return out.str();
}

std::string describe(const Case& c) {
    std::ostringstream d;
    // The fill is shown as a number, since '\0' would not be visible in the message.
    d << "flags 0x" << std::hex << static_cast<unsigned>(c.flags) << std::dec << ", width " << c.width
      << ", precision " << c.precision << ", fill " << static_cast<int>(c.fill);
    return d.str();
}

// Counts the differences and reports the first few.
class Comparison {
public:
    template <class Value> void check(const Case& c, Value value, const char* type) {
        const std::string ours = written(c, value, true);
        const std::string standard = written(c, value, false);
        ++cases_;
        // The count goes up only when the texts differ, and goes on after the tenth message: 25
        // differences give 10 messages and leave differences_ at 25.
        if (ours != standard && ++differences_ <= 10) {
            ADD_FAILURE() << type << ", " << describe(c) << ": ours \"" << ours << "\", standard \""
                          << standard << "\"";
        }
    }
    long cases() const { return cases_; }
    long differences() const { return differences_; }

private:
    long cases_ = 0;
    long differences_ = 0;
};

// Half of the draws take the default branch; the others aim at zero, the limits and the powers of
// two, where digit counts and signs change.
template <class T> T integerValue(Random& random) {
    using Limits = std::numeric_limits<T>;
    switch (random.below(6)) {
    case 0:
        // An unsigned T has nothing subtracted and gets 0, 1 or 2.
        return static_cast<T>(random.below(3)) - static_cast<T>(Limits::is_signed ? 1 : 0); // -1, 0, 1
    case 1:
        return random.chance(50) ? Limits::min() : Limits::max();
    case 2: {
        const unsigned shift = random.below(sizeof(T) * 8);
        const std::uint64_t power = std::uint64_t{1} << shift;
        // Gives the power or a neighbour of it. For short with shift 15 the sums 32767, 32768 and
        // 32769 become 32767, -32768 and -32767, so the sign change is met as well.
        return static_cast<T>(power + random.below(3) - 1); // modulo 2^64, then to T
    }
    default: {
        // Random bits of a random width, so that every length of number turns up.
        const unsigned bits = 1 + random.below(sizeof(T) * 8);
        // Shifting a 64-bit value by 64 is undefined, so the full mask is a case of its own. With
        // bits 3 the mask is 7 and the value lies in 0 to 7.
        const std::uint64_t mask = bits >= 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << bits) - 1;
        return static_cast<T>(random.bits() & mask);
    }
    }
}

// Also serves the float and long double cases, which cast the result.
double doubleValue(Random& random) {
    switch (random.below(8)) {
    case 0: { // any bit pattern: subnormals, infinities and NaNs included
        const std::uint64_t b = random.bits();
        double d;
        std::memcpy(&d, &b, sizeof d);
        return d;
    }
    case 1: // short decimals and halfway cases: 0.125, 2.5, 1234.5678...
        // The numerator runs from -1000000 to 1000000 and the divisor from 1 to 10^7: a draw of
        // 1000025 with exponent 1 gives 25 / 10 = 2.5.
        return static_cast<double>(static_cast<std::int64_t>(random.bits() % 2000001) - 1000000) /
               std::pow(10.0, random.below(8));
    case 2:
        // These values are exact in binary, so real ties occur: 5 with exponent -1 is exactly 2.5,
        // which precision 0 has to round to even.
        return std::ldexp(static_cast<double>(random.bits() % 4096), static_cast<int>(random.below(20)) - 10);
    case 3: { // the log line's kind of number: a fraction in [0, 1)
        // The shift leaves 53 bits, as many as a double holds, so the conversion is exact and the
        // largest result is 1 - 2^-53, not 1.
        return static_cast<double>(random.bits() >> 11) * 0x1.0p-53;
    }
    case 4: {
        // Several values sit where the form changes. In the general form with precision 6, 1e-4
        // prints as 0.0001 but 1e-5 as 1e-05, and 999999.5 rounds up to a seventh digit and
        // becomes 1e+06.
        const double edges[] = {0.0,         -0.0,     1.0,  -1.0, 0.5,  DBL_MIN, DBL_MAX, -DBL_MAX,
                                DBL_EPSILON, 1e15,     1e16, 1e17, 1e21, 1e22,    1e-5,    1e-4,
                                123456.0,    999999.5, 9.5,  0.05, 0.15, 2.675,   1e100,   5e-324};
        return edges[random.below(sizeof edges / sizeof edges[0])];
    }
    default: { // a uniform exponent, so that large and small magnitudes both turn up
        // The exponent runs from -120 to 119, so these values stay finite and normal when they are
        // cast to float.
        const double mantissa = 1.0 + static_cast<double>(random.bits() >> 11) * 0x1.0p-53;
        const double value = std::ldexp(mantissa, static_cast<int>(random.below(240)) - 120);
        return random.chance(50) ? value : -value;
    }
    }
}

// The type is chosen by the value's static type, which selects the stream's insertion operator.
// Draws 12 and 13 both reach the default, so double comes up twice as often as each other type.
void randomCase(Random& random, Comparison& comparison) {
    const Case c = randomCase(random);
    switch (random.below(14)) {
    case 0:
        comparison.check(c, random.chance(50), "bool");
        break;
    case 1:
        comparison.check(c, integerValue<short>(random), "short");
        break;
    case 2:
        comparison.check(c, integerValue<unsigned short>(random), "unsigned short");
        break;
    case 3:
        comparison.check(c, integerValue<int>(random), "int");
        break;
    case 4:
        comparison.check(c, integerValue<unsigned int>(random), "unsigned int");
        break;
    case 5:
        comparison.check(c, integerValue<long>(random), "long");
        break;
    case 6:
        comparison.check(c, integerValue<unsigned long>(random), "unsigned long");
        break;
    case 7:
        comparison.check(c, integerValue<long long>(random), "long long");
        break;
    case 8:
        comparison.check(c, integerValue<unsigned long long>(random), "unsigned long long");
        break;
    case 9:
        comparison.check(c, static_cast<float>(doubleValue(random)), "float");
        break;
    case 10:
        comparison.check(c, static_cast<long double>(doubleValue(random)), "long double");
        break;
    case 11: {
        // The address is made from random bits and only printed, never read through.
        const void* pointer =
            reinterpret_cast<const void*>(static_cast<std::uintptr_t>(integerValue<std::uint64_t>(random)));
        comparison.check(c, pointer, "pointer");
        break;
    }
    default:
        comparison.check(c, doubleValue(random), "double");
        break;
    }
}

} // namespace

TEST(NumberFacet, WritesWhatTheStandardFacetWritesForRandomCases) {
    Random random(20261222u);
    Comparison comparison;
    for (long i = 0; i < kCases; ++i)
        randomCase(random, comparison);
    // check reports the first ten differences one by one; this gives the total.
    EXPECT_EQ(comparison.differences(), 0) << "of " << comparison.cases() << " cases";
}

// The common forms by name: the log line's numbers and the edges of each rule.
TEST(NumberFacet, EdgesOfEachRule) {
    Comparison comparison;
    const std::ios_base::fmtflags none{};
    const Case plain{none, 0, 6, ' '};
    // LONG_MIN has no positive counterpart in long, so its digits cannot come from simply negating
    // it.
    for (long v : {0L, -1L, 123456L, LONG_MIN, LONG_MAX})
        comparison.check(plain, v, "long");
    comparison.check(Case{std::ios_base::fixed, 0, 6, ' '}, 0.123456, "fixed double");
    comparison.check(Case{std::ios_base::fixed, 12, 6, ' '}, -0.123456, "fixed double in width 12");
    // The fill goes between prefix and digits: 0x, eight zeros, ff.
    comparison.check(Case{std::ios_base::hex | std::ios_base::showbase | std::ios_base::internal, 12, 6, '0'},
                     255, "0x internal");
    // Zero gets no extra octal prefix: the text is 0, not 00.
    comparison.check(Case{std::ios_base::oct | std::ios_base::showbase, 0, 6, ' '}, 0,
                     "octal 0 with showbase");
    // The int is widened as unsigned, so a 32-bit int gives eight f digits, not the sixteen of a
    // 64-bit long.
    comparison.check(Case{std::ios_base::hex | std::ios_base::showbase, 0, 6, ' '}, -1, "hex of -1 as int");
    comparison.check(Case{std::ios_base::showpos, 0, 6, ' '}, 5u, "unsigned with showpos");
    comparison.check(Case{std::ios_base::showpos, 0, 6, ' '}, -0.0, "negative zero with showpos");
    comparison.check(Case{std::ios_base::boolalpha | std::ios_base::internal, 8, 6, '.'}, true,
                     "bool internal");
    // Precision 0 counts as 1 in the general form, and the tie goes to even: 2.
    comparison.check(Case{none, 0, 0, ' '}, 2.5, "general, precision 0");
    comparison.check(Case{std::ios_base::scientific | std::ios_base::uppercase, 0, 3, ' '}, 1e-300, "E");
    comparison.check(Case{none, 0, 17, ' '}, 0.1, "general, 17 digits");
    comparison.check(Case{std::ios_base::internal, 10, 6, '#'}, static_cast<const void*>(nullptr),
                     "null pointer");
    // Needs 301 digits, the point and six decimals, 308 characters in all.
    comparison.check(Case{std::ios_base::fixed, 0, 6, ' '}, 1e300, "fixed 1e300");
    comparison.check(Case{none, 100000, 6, ' '}, 1.5, "width 100000");
    EXPECT_EQ(comparison.differences(), 0);
}

// A locale made from the log streams' one with another numpunct: the numbers follow that numpunct.
TEST(NumberFacet, AnotherNumpunctOnTopIsFollowed) {
    struct Comma : std::numpunct<char> {
        char do_decimal_point() const override { return ','; }
        char do_thousands_sep() const override { return '.'; }
        // One byte of value 3, not the character '3'. The last group size repeats, so 1234567
        // becomes 1.234.567.
        std::string do_grouping() const override { return "\3"; }
        std::string do_truename() const override { return "yes"; }
    };
    // This constructor replaces only the numpunct facet and keeps the rest of the first locale,
    // its number facet included. The locale owns the new object and deletes it.
    const std::locale ours(logStreamLocale(), new Comma);
    const std::locale standard(std::locale::classic(), new Comma);
    for (const std::locale* l : {&ours, &standard}) {
        std::ostringstream out;
        out.imbue(*l);
        out << 1234567 << " " << std::fixed << std::setprecision(2) << 1234567.891 << " " << std::boolalpha
            << true;
        // Both locales are held to a written text, not just to each other.
        EXPECT_EQ(out.str(), "1.234.567 1.234.567,89 yes");
    }
}
