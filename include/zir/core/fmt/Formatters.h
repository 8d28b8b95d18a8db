#ifndef ZIR_CORE_FMT_FORMATTERS_H
#define ZIR_CORE_FMT_FORMATTERS_H

// fmt::formatter for the library's printable types, so that fmt::format("{}", rect) and
// spdlog::info("{}", rect) write what operator<< writes. Optional: this header needs fmt (version
// 9 or later) and is not part of <zir/core/ZIRCore.h>; include it where the code uses fmt.
//
// Types: float2..4, int2..4, size2..4, bool2..4, float2x2..float4x4, half, IntegerRect,
// BoundingRect, BoundingRegion and every other BoundingRegionBase, ThreadID. ZIR::String needs
// nothing from here: fmt formats every std::basic_string as a string, whatever its allocator.
//
// - The text is the library's own text form, byte for byte what operator<< writes to a stream with
//   default settings: (1.5, -2), [ [1, 0], [0, 1] ], 0.0999756, [o=(1, -2), s=(3, 4)],
//   "0, 0   10.5, 20   ", the thread's number (ThreadID::asString()). Like the library's
//   toString(), it is made in a string stream on ZIRAllocator<char>, so it follows the global
//   locale and its buffer comes from the host's hooks.
// - Format specifications: fill, alignment and width, applied to the whole text, as the text of a
//   string is padded: "{:>24}", "{:*^30}", "{:12}" (left-aligned by default). A rectangle's or
//   region's operator<< pads its whole text the same way; a vector's or matrix's gives a stream
//   width to its first item only, which fmt does not copy. Anything else (precision, sign, '#',
//   '0', a presentation type, a width from an argument) is a format error, at compile time where
//   fmt checks format strings then (C++20), else fmt::format_error when formatting: "{:.2}" must
//   not cut "(1.5, -2)" to "(1".
// - Formatting throws what fmt and the library allocator throw.

#include <zir/core/ThreadID.h>
#include <zir/core/math/Half.h>
#include <zir/core/math/Matrix.h>
#include <zir/core/math/Vector.h>
#include <zir/core/math/region_2d/BoundingRegionBase.h>
#include <zir/core/math/region_2d/IntegerRect.h>
#include <zir/core/memory/ZIRAllocator.h>
#include <zir/core/memory/ZIRString.h>

#include <fmt/format.h>

#include <cstddef>
#include <ios>
#include <sstream>
#include <string>
#include <type_traits>

namespace ZIR {

namespace detail {

// The library's text of a value: toString() or asString() where the type has one (its operator<<
// inserts exactly that), else what operator<< writes to a fresh stream.
template <class T> String text(const T& value) {
    if constexpr (std::is_base_of<BoundingRegionBase, T>::value || std::is_same<T, IntegerRect>::value) {
        return value.toString();
    } else if constexpr (std::is_same<T, ThreadID>::value) {
        return value.asString();
    } else {
        std::basic_ostringstream<char, std::char_traits<char>, ZIRAllocator<char>> os;
        // A stream turns a refused block into badbit and a cut text; with badbit in its mask the
        // allocator's exception reaches the caller instead, as it does from toString().
        os.exceptions(std::ios_base::badbit);
        os << value;
        return os.str();
    }
}

// Parses [[fill]align][width] and pads a text with it.
class TextFormatter {
public:
    template <class ParseContext> constexpr auto parse(ParseContext& ctx) -> decltype(ctx.begin()) {
        auto it = ctx.begin();
        const auto end = ctx.end();
        if (it == end || *it == '}')
            return it;
        // fill (one character, UTF-8 of up to four bytes) and alignment, or alignment alone
        const std::size_t fillSize = utf8Length(*it);
        if (static_cast<std::size_t>(end - it) > fillSize && isAlignment(it[fillSize])) {
            if (*it == '{' || *it == '}')
                throw fmt::format_error("invalid fill character '{' or '}'");
            fillSize_ = fillSize;
            for (std::size_t i = 0; i < fillSize; ++i)
                fill_[i] = it[i];
            it += fillSize;
            align_ = *it++;
        } else if (isAlignment(*it)) {
            align_ = *it++;
        }
        if (it != end && *it == '0')
            throw fmt::format_error("zero padding is for numbers; write a fill character: {:0>12}");
        while (it != end && *it >= '0' && *it <= '9') {
            width_ = width_ * 10 + static_cast<std::size_t>(*it - '0');
            if (width_ > 1000000)
                throw fmt::format_error("width above 1000000");
            ++it;
        }
        if (it != end && *it != '}')
            throw fmt::format_error("the ZIR Core types take only fill, alignment and width, as in {:*^24}");
        return it;
    }

protected:
    template <class Out> Out write(Out out, const String& text) const {
        const std::size_t padding = width_ > text.size() ? width_ - text.size() : 0;
        const std::size_t before = align_ == '>' ? padding : align_ == '^' ? padding / 2 : 0;
        out = fill(out, before);
        for (char c : text)
            *out++ = c;
        return fill(out, padding - before);
    }

private:
    static constexpr bool isAlignment(char c) { return c == '<' || c == '>' || c == '^'; }
    static constexpr std::size_t utf8Length(char lead) {
        const auto u = static_cast<unsigned char>(lead);
        return u >= 0xf0 ? 4 : u >= 0xe0 ? 3 : u >= 0xc0 ? 2 : 1;
    }
    template <class Out> Out fill(Out out, std::size_t count) const {
        for (std::size_t n = 0; n < count; ++n)
            for (std::size_t i = 0; i < fillSize_; ++i)
                *out++ = fill_[i];
        return out;
    }

    char fill_[4] = {' ', '\0', '\0', '\0'};
    std::size_t fillSize_ = 1;
    char align_ = '<';
    std::size_t width_ = 0;
};

template <class T> struct Formatter : TextFormatter {
    template <class FormatContext>
    auto format(const T& value, FormatContext& ctx) const -> decltype(ctx.out()) {
        return write(ctx.out(), text(value));
    }
};

} // namespace detail

} // namespace ZIR

namespace fmt {

#define ZIR_FORMATTER(T)                                                                                     \
    template <> struct formatter<ZIR::T> : ZIR::detail::Formatter<ZIR::T> {};

ZIR_FORMATTER(float2)
ZIR_FORMATTER(float3)
ZIR_FORMATTER(float4)
ZIR_FORMATTER(int2)
ZIR_FORMATTER(int3)
ZIR_FORMATTER(int4)
ZIR_FORMATTER(size2)
ZIR_FORMATTER(size3)
ZIR_FORMATTER(size4)
ZIR_FORMATTER(bool2)
ZIR_FORMATTER(bool3)
ZIR_FORMATTER(bool4)
ZIR_FORMATTER(float2x2)
ZIR_FORMATTER(float3x3)
ZIR_FORMATTER(float4x4)
ZIR_FORMATTER(half)
ZIR_FORMATTER(IntegerRect)
ZIR_FORMATTER(ThreadID)

#undef ZIR_FORMATTER

// BoundingRect, BoundingRegion and any other region class: each prints its own toString().
template <class T>
struct formatter<T, char, std::enable_if_t<std::is_base_of<ZIR::BoundingRegionBase, T>::value>>
    : ZIR::detail::Formatter<T> {};

} // namespace fmt

#endif
