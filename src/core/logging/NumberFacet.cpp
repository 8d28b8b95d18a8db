// NumberFacet: the log streams' num_put on std::to_chars, writing what the classic facet writes.

#include "core/logging/NumberFacet.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <new>
#include <ostream>
#include <streambuf>
#include <type_traits>

namespace ZIR {
namespace Internal {

namespace {

using Iterator = std::ostreambuf_iterator<char>;

Iterator write(Iterator out, const char* text, std::size_t length) {
    return std::copy(text, text + length, out);
}

Iterator writeFill(Iterator out, char fill, std::size_t count) {
    char run[64];
    std::memset(run, fill, sizeof run);
    while (count > 0) {
        const std::size_t n = std::min(count, sizeof run);
        out = write(out, run, n);
        count -= n;
    }
    return out;
}

// The standard facet's padding: to the stream's width with the fill, after the text for left,
// after a sign or a "0x" / "0X" for internal, before the text otherwise. The width is used up.
Iterator pad(Iterator out, std::ios_base& io, char fill, const char* text, std::size_t length) {
    const std::streamsize width = io.width();
    io.width(0);
    if (width <= static_cast<std::streamsize>(length))
        return write(out, text, length);
    const std::size_t fillCount = static_cast<std::size_t>(width) - length;
    const std::ios_base::fmtflags adjust = io.flags() & std::ios_base::adjustfield;
    if (adjust == std::ios_base::left)
        return writeFill(write(out, text, length), fill, fillCount);
    std::size_t head = 0;
    if (adjust == std::ios_base::internal) {
        if (text[0] == '-' || text[0] == '+')
            head = 1;
        else if (text[0] == '0' && length > 1 && (text[1] == 'x' || text[1] == 'X'))
            head = 2;
    }
    out = write(out, text, head);
    out = writeFill(out, fill, fillCount);
    return write(out, text + head, length - head);
}

// The digits of magnitude in the base, written backwards so that they end at end; returns the
// first. Hexadecimal digits are capitals with uppercase.
template <class Unsigned>
char* digitsBefore(char* end, Unsigned magnitude, std::ios_base::fmtflags base, bool uppercase) {
    static const char lower[] = "0123456789abcdef";
    static const char upper[] = "0123456789ABCDEF";
    char* first = end;
    if (base == std::ios_base::oct) {
        do {
            *--first = lower[magnitude & 7u];
            magnitude >>= 3;
        } while (magnitude != 0);
    } else if (base == std::ios_base::hex) {
        const char* const digits = uppercase ? upper : lower;
        do {
            *--first = digits[magnitude & 15u];
            magnitude >>= 4;
        } while (magnitude != 0);
    } else {
        do {
            *--first = static_cast<char>('0' + magnitude % 10u);
            magnitude /= 10u;
        } while (magnitude != 0);
    }
    return first;
}

// The standard facet's integer: in the stream's base; in decimal a "-" for a negative value and a
// "+" with showpos for a signed one that is not; in octal and hexadecimal the value's bits as
// unsigned, with showbase a "0" or "0x" ("0X" with uppercase) before any value but 0.
template <class Value>
Iterator putInteger(Iterator out, std::ios_base& io, char fill, Value value, std::ios_base::fmtflags flags) {
    using Unsigned = std::make_unsigned_t<Value>;
    const bool uppercase = (flags & std::ios_base::uppercase) != 0;
    std::ios_base::fmtflags base = flags & std::ios_base::basefield;
    if (base != std::ios_base::oct && base != std::ios_base::hex)
        base = std::ios_base::dec;
    const bool negative = base == std::ios_base::dec && value < 0;
    const Unsigned magnitude =
        negative ? static_cast<Unsigned>(0u - static_cast<Unsigned>(value)) : static_cast<Unsigned>(value);
    char text[2 + 3 * sizeof(Value) + 2];
    char* const end = text + sizeof text;
    char* first = digitsBefore(end, magnitude, base, uppercase);
    if (negative) {
        *--first = '-';
    } else if (base == std::ios_base::dec) {
        if (std::is_signed<Value>::value && (flags & std::ios_base::showpos) != 0)
            *--first = '+';
    } else if ((flags & std::ios_base::showbase) != 0 && magnitude != 0) {
        if (base == std::ios_base::hex)
            *--first = uppercase ? 'X' : 'x';
        *--first = '0';
    }
    return pad(out, io, fill, first, static_cast<std::size_t>(end - first));
}

} // namespace

bool NumberFacet::isOwnLocale(const std::ios_base& io) {
#if defined(__GLIBCXX__)
    return io._M_getloc() == logStreamLocale(); // the stream's locale without copying it
#else
    return io.getloc() == logStreamLocale();
#endif
}

NumberFacet::iter_type NumberFacet::do_put(iter_type out, std::ios_base& io, char fill, bool value) const {
    if (!isOwnLocale(io))
        return std::num_put<char>::do_put(out, io, fill, value);
    if ((io.flags() & std::ios_base::boolalpha) == 0)
        return putInteger(out, io, fill, static_cast<long>(value), io.flags());
    // The names of the classic numpunct (neither begins with a sign or "0x": internal pads as right).
    return value ? pad(out, io, fill, "true", 4) : pad(out, io, fill, "false", 5);
}

NumberFacet::iter_type NumberFacet::do_put(iter_type out, std::ios_base& io, char fill, long value) const {
    if (!isOwnLocale(io))
        return std::num_put<char>::do_put(out, io, fill, value);
    return putInteger(out, io, fill, value, io.flags());
}

NumberFacet::iter_type NumberFacet::do_put(iter_type out, std::ios_base& io, char fill,
                                           unsigned long value) const {
    if (!isOwnLocale(io))
        return std::num_put<char>::do_put(out, io, fill, value);
    return putInteger(out, io, fill, value, io.flags());
}

NumberFacet::iter_type NumberFacet::do_put(iter_type out, std::ios_base& io, char fill,
                                           long long value) const {
    if (!isOwnLocale(io))
        return std::num_put<char>::do_put(out, io, fill, value);
    return putInteger(out, io, fill, value, io.flags());
}

NumberFacet::iter_type NumberFacet::do_put(iter_type out, std::ios_base& io, char fill,
                                           unsigned long long value) const {
    if (!isOwnLocale(io))
        return std::num_put<char>::do_put(out, io, fill, value);
    return putInteger(out, io, fill, value, io.flags());
}

// printf's %f, %e or %g (%E, %G with uppercase) with the stream's precision (6 when negative) and
// a "+" with showpos: what std::to_chars writes for the same format and precision, signs aside.
NumberFacet::iter_type NumberFacet::do_put(iter_type out, std::ios_base& io, char fill, double value) const {
    const std::ios_base::fmtflags flags = io.flags();
    const std::ios_base::fmtflags notation = flags & std::ios_base::floatfield;
    const std::streamsize precision = io.precision() < 0 ? 6 : io.precision();
    if (notation == std::ios_base::floatfield || (flags & std::ios_base::showpoint) != 0 ||
        precision > kMostPrecision || !std::isfinite(value) || !isOwnLocale(io))
        return std::num_put<char>::do_put(out, io, fill, value);
    const std::chars_format format = notation == std::ios_base::fixed        ? std::chars_format::fixed
                                     : notation == std::ios_base::scientific ? std::chars_format::scientific
                                                                             : std::chars_format::general;
    char text[1 + 400];
    char* first = text + 1;
    const std::to_chars_result result =
        std::to_chars(first, text + sizeof text, value, format, static_cast<int>(precision));
    if (result.ec != std::errc())
        return std::num_put<char>::do_put(out, io, fill, value); // longer than any common number
    if ((flags & std::ios_base::showpos) != 0 && *first != '-')
        *--first = '+';
    if ((flags & std::ios_base::uppercase) != 0 && format != std::chars_format::fixed) {
        char* const e = std::find(first, result.ptr, 'e');
        if (e != result.ptr)
            *e = 'E';
    }
    return pad(out, io, fill, first, static_cast<std::size_t>(result.ptr - first));
}

NumberFacet::iter_type NumberFacet::do_put(iter_type out, std::ios_base& io, char fill,
                                           long double value) const {
    return std::num_put<char>::do_put(out, io, fill, value);
}

// The standard facet's pointer: the address as an unsigned integer in lowercase hexadecimal with
// showbase; the other flags (the adjustment) as the stream has them.
NumberFacet::iter_type NumberFacet::do_put(iter_type out, std::ios_base& io, char fill,
                                           const void* value) const {
    if (!isOwnLocale(io))
        return std::num_put<char>::do_put(out, io, fill, value);
    const std::ios_base::fmtflags flags =
        (io.flags() & ~(std::ios_base::basefield | std::ios_base::uppercase)) | std::ios_base::hex |
        std::ios_base::showbase;
    return putInteger(out, io, fill, reinterpret_cast<std::uintptr_t>(value), flags);
}

namespace {

// Takes whatever it is given.
class Discard : public std::streambuf {
protected:
    int_type overflow(int_type c) override { return traits_type::not_eof(c); }
    std::streamsize xsputn(const char*, std::streamsize n) override { return n; }
};

const std::locale* makeLogStreamLocale() {
    // Neither is ever destroyed: a stream may write a number until the process ends.
    alignas(NumberFacet) static unsigned char facetStorage[sizeof(NumberFacet)];
    alignas(std::locale) static unsigned char localeStorage[sizeof(std::locale)];
    NumberFacet* const facet = ::new (static_cast<void*>(facetStorage)) NumberFacet(1);
    std::locale* const locale =
        ::new (static_cast<void*>(localeStorage)) std::locale(std::locale::classic(), facet);
    try {
        // The standard facet keeps a number cache per locale, made on its first use: made now, so
        // that it is part of the locale's one-time allocation and never made later under a lock.
        Discard discard;
        std::ostream warm(&discard);
        warm.imbue(*locale);
        warm << 1.0L;
    } catch (...) {
        locale->~locale();
        throw;
    }
    return locale;
}

} // namespace

const std::locale& logStreamLocale() {
    static const std::locale* const locale = makeLogStreamLocale();
    return *locale;
}

} // namespace Internal
} // namespace ZIR
