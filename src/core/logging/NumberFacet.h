// How the log streams write numbers: NumberFacet and the locale that carries it.
//
// NumberFacet is a num_put<char> that converts with std::to_chars and writes exactly the characters
// the classic locale's standard facet writes, for every combination of the stream's flags, width,
// fill and precision:
// - integers of every type and base, with showbase, showpos, uppercase; bool with and without
//   boolalpha; pointers (hexadecimal with 0x, 0 for null);
// - double (and float, which the stream widens) in fixed, scientific and the default notation
//   at precisions up to kMostPrecision, finite values, without showpoint;
// - width and fill with left, right and internal adjustment (any width: the fill is written in
//   runs, not built in memory).
// Every other case (long double, hexfloat, showpoint, infinities and NaN, larger precisions)
// goes to the standard facet's own code, as does every number of a stream whose locale is not
// the one made here (a client that imbues a locale built from it with another numpunct gets
// that numpunct's decimal point, grouping and names).
//
// logStreamLocale() is the classic locale with this facet. It is made once per process, on the
// first call: std::locale takes the memory of a new locale (and of its number cache, made at the
// same time) from the global operator new, the only allocation of the library that does not pass
// through the hooks. It is never destroyed, so streams may use it until the process ends.
#ifndef ZIR_SRC_CORE_LOGGING_NUMBERFACET_H
#define ZIR_SRC_CORE_LOGGING_NUMBERFACET_H

#include <cstddef>
#include <ios>
#include <iterator>
#include <locale>

namespace ZIR {
namespace Internal {

class NumberFacet : public std::num_put<char> {
public:
    static constexpr std::streamsize kMostPrecision = 100;

    explicit NumberFacet(std::size_t refs = 0) : std::num_put<char>(refs) {}

protected:
    iter_type do_put(iter_type out, std::ios_base& io, char fill, bool value) const override;
    iter_type do_put(iter_type out, std::ios_base& io, char fill, long value) const override;
    iter_type do_put(iter_type out, std::ios_base& io, char fill, unsigned long value) const override;
    iter_type do_put(iter_type out, std::ios_base& io, char fill, long long value) const override;
    iter_type do_put(iter_type out, std::ios_base& io, char fill, unsigned long long value) const override;
    iter_type do_put(iter_type out, std::ios_base& io, char fill, double value) const override;
    iter_type do_put(iter_type out, std::ios_base& io, char fill, long double value) const override;
    iter_type do_put(iter_type out, std::ios_base& io, char fill, const void* value) const override;

private:
    // The stream's locale is logStreamLocale(): classic numpunct and ctype.
    static bool isOwnLocale(const std::ios_base& io);
};

const std::locale& logStreamLocale();

} // namespace Internal
} // namespace ZIR

#endif
