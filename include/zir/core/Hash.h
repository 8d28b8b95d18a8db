#ifndef ZIR_CORE_HASH_H
#define ZIR_CORE_HASH_H

// std::hash for the library's value types with exact equality, so that they can key the unordered
// containers (a tile cache keyed by IntegerRect, a table per ThreadID):
//   IntegerRect, int2..int4, size2..size4, bool2..bool4, ThreadID and ZIR::String.
//
// - Equal values hash equally: every field that == compares goes into the hash, and nothing else
//   (two empty IntegerRects with different offsets are unequal and may hash differently).
// - The values are not stable: they may change from one version of the library to the next, and
//   are meant for the containers of one process, never to be stored or sent.
// - ZIR::String hashes its characters, all of them (embedded NULs included), as
//   std::hash<std::string_view> does.
// - The float vectors (float2..4), the matrices and BoundingRect have none: == treats +0 and -0 as
//   equal and a NaN as unequal to itself, so a hash of their bits would break the rule above and a
//   NaN key could never be found again. Key such values by something exact instead. (half has its
//   own std::hash in Half.h, which takes -0 as +0.)
// Nothing here allocates or throws.

#include <zir/core/ThreadID.h>
#include <zir/core/math/Vector.h>
#include <zir/core/math/region_2d/IntegerRect.h>
#include <zir/core/memory/ZIRString.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <string_view>
#include <type_traits>

namespace ZIR {

namespace detail {

// A 64-bit finaliser: every bit of v reaches every bit of the result.
inline std::uint64_t mix(std::uint64_t v) {
    v ^= v >> 30;
    v *= 0xbf58476d1ce4e5b9ULL;
    v ^= v >> 27;
    v *= 0x94d049bb133111ebULL;
    v ^= v >> 31;
    return v;
}

// Folds the next value into the hash so far; the order of the values counts.
inline std::uint64_t combine(std::uint64_t seed, std::uint64_t v) {
    return mix(seed ^ (mix(v) + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2)));
}

// The components of a vector in index order, each widened to 64 bits, after the seed.
template <class V> inline std::uint64_t vectorHash(const V& v, std::uint64_t seed = V::dimension) {
    for (const auto& c : v) {
        using C = std::decay_t<decltype(c)>;
        if constexpr (std::is_signed<C>::value)
            seed = combine(seed, static_cast<std::uint64_t>(static_cast<std::int64_t>(c)));
        else
            seed = combine(seed, static_cast<std::uint64_t>(c));
    }
    return seed;
}

// The number ThreadID holds, read from its object representation (the class is a plain value of
// that one number; the asserts keep it so).
inline std::uint32_t threadNumber(const ThreadID& id) {
    static_assert(std::is_trivially_copyable<ThreadID>::value && sizeof(ThreadID) == sizeof(std::uint32_t),
                  "ThreadID holds exactly one 32-bit number");
    std::uint32_t number;
    std::memcpy(&number, &id, sizeof number);
    return number;
}

} // namespace detail

} // namespace ZIR

#define ZIR_VECTOR_HASH(V)                                                                                   \
    template <> struct hash<ZIR::V> {                                                                        \
        std::size_t operator()(const ZIR::V& v) const noexcept {                                             \
            return static_cast<std::size_t>(ZIR::detail::vectorHash(v));                                     \
        }                                                                                                    \
    };

namespace std {

ZIR_VECTOR_HASH(int2)
ZIR_VECTOR_HASH(int3)
ZIR_VECTOR_HASH(int4)
ZIR_VECTOR_HASH(size2)
ZIR_VECTOR_HASH(size3)
ZIR_VECTOR_HASH(size4)
ZIR_VECTOR_HASH(bool2)
ZIR_VECTOR_HASH(bool3)
ZIR_VECTOR_HASH(bool4)

template <> struct hash<ZIR::IntegerRect> {
    std::size_t operator()(const ZIR::IntegerRect& r) const noexcept {
        return static_cast<std::size_t>(
            ZIR::detail::vectorHash(r.size(), ZIR::detail::vectorHash(r.offset())));
    }
};

template <> struct hash<ZIR::ThreadID> {
    std::size_t operator()(const ZIR::ThreadID& id) const noexcept {
        return static_cast<std::size_t>(ZIR::detail::mix(ZIR::detail::threadNumber(id)));
    }
};

template <> struct hash<ZIR::String> {
    std::size_t operator()(const ZIR::String& s) const noexcept {
        return std::hash<std::string_view>()(std::string_view(s.data(), s.size()));
    }
};

} // namespace std

#undef ZIR_VECTOR_HASH

#endif
