#ifndef ZIR_CORE_DETAIL_RECTCORNERS_H
#define ZIR_CORE_DETAIL_RECTCORNERS_H

// The corner arithmetic behind BoundingRect's inline operations: a detail of BoundingRect.h, not
// an interface of its own. A corner pair (x, y) is handled as one value: in the low half of an SSE
// register where the compiler has vector extensions for x86-64 (gcc, clang), as two floats
// elsewhere. Both forms give the same bits for every input:
//
// - lowered(f, c) is f lowered toward c: c where c < f, else f. That is MINPS(c, f), which returns
//   its second operand unless the first is smaller, so a NaN on either side keeps f, and so do
//   equal values (+0 and -0 included).
// - raised(f, c) is f raised toward c: c where c > f, else f, MAXPS(c, f).
// - anyAbove(a, b): a.x > b.x or a.y > b.y (false for a NaN), the emptiness test of corners a, b.
// - encloses(lo, hi, p, q): p and q both lie between lo and hi, borders included (false for a NaN).
// - span(a, b) are the corners of the smallest rectangle holding a and b: nowhere lowered and
//   raised toward a, then toward b, four instructions.

#include <zir/core/math/Vector.h>

#include <cmath>
#include <cstdint>
#include <limits>

namespace ZIR {
namespace detail {

// Plain selections: the form for compilers without the vector extensions, and the reference the
// vector form is tested against.
namespace portable {

struct Pair {
    float x, y;
};

inline Pair load(const float2& v) {
    return Pair{v.x, v.y};
}
inline void store(float2& v, const Pair& p) {
    v.x = p.x;
    v.y = p.y;
}
inline Pair lowered(const Pair& f, const Pair& c) {
    return Pair{c.x < f.x ? c.x : f.x, c.y < f.y ? c.y : f.y};
}
inline Pair raised(const Pair& f, const Pair& c) {
    return Pair{c.x > f.x ? c.x : f.x, c.y > f.y ? c.y : f.y};
}
inline bool anyAbove(const Pair& a, const Pair& b) {
    return (a.x > b.x) | (a.y > b.y);
}
inline bool encloses(const Pair& lo, const Pair& hi, const Pair& p, const Pair& q) {
    return (p.x >= lo.x) & (p.y >= lo.y) & (hi.x >= p.x) & (hi.y >= p.y) & (q.x >= lo.x) & (q.y >= lo.y) &
           (hi.x >= q.x) & (hi.y >= q.y);
}
// Nowhere lowered (raised) toward a is a with a NaN coordinate replaced by +inf (-inf).
inline void span(const float2& a, const float2& b, float2& lo, float2& hi) {
    const float inf = std::numeric_limits<float>::infinity();
    const Pair pa = load(a), pb = load(b);
    store(lo, lowered(Pair{std::isnan(pa.x) ? inf : pa.x, std::isnan(pa.y) ? inf : pa.y}, pb));
    store(hi, raised(Pair{std::isnan(pa.x) ? -inf : pa.x, std::isnan(pa.y) ? -inf : pa.y}, pb));
}

} // namespace portable

#if defined(__SSE2__) && defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
// Loads and stores go through a type that may alias float2, so that a rectangle kept in registers
// across a loop stays in two registers (compilers keep the type of the accesses they see). It asks
// for float2's alignment only, since a float2 may lie on any 4-byte boundary. That takes a typedef:
// clang keeps the vector's own 8 for an alias declaration with the same attributes.
using Pair = float __attribute__((vector_size(8)));
using PairMask = int __attribute__((vector_size(8)));
typedef Pair PairInMemory __attribute__((may_alias, aligned(alignof(float)))); // NOLINT(modernize-use-using)
static_assert(alignof(PairInMemory) == alignof(float2), "a corner is read wherever a float2 may lie");

inline Pair load(const float2& v) {
    return *reinterpret_cast<const PairInMemory*>(&v);
}
inline void store(float2& v, Pair p) {
    *reinterpret_cast<PairInMemory*>(&v) = p;
}
// Written as the selections the instructions make: compilers turn them into MINPS and MAXPS.
inline Pair lowered(Pair f, Pair c) {
    return c < f ? c : f;
}
inline Pair raised(Pair f, Pair c) {
    return c > f ? c : f;
}
inline bool anyAbove(Pair a, Pair b) {
    const PairMask above = a > b;
    return __builtin_bit_cast(std::uint64_t, above) != 0;
}
inline bool encloses(Pair lo, Pair hi, Pair p, Pair q) {
    const PairMask inside = (p >= lo) & (hi >= p) & (q >= lo) & (hi >= q);
    return __builtin_bit_cast(std::uint64_t, inside) == ~std::uint64_t(0);
}
// A value the compiler cannot see through: lowering toward +inf stays a MINPS instead of a
// comparison with the largest finite float and a blend.
inline Pair opaque(float v) {
    __asm__("" : "+x"(v));
    return Pair{v, v};
}
inline void span(const float2& a, const float2& b, float2& lo, float2& hi) {
    const float inf = std::numeric_limits<float>::infinity();
    const Pair pa = load(a), pb = load(b);
    store(lo, lowered(lowered(opaque(inf), pa), pb));
    store(hi, raised(raised(opaque(-inf), pa), pb));
}

#else

using PairInMemory = float2;
using portable::anyAbove;
using portable::encloses;
using portable::load;
using portable::lowered;
using portable::Pair;
using portable::raised;
using portable::span;
using portable::store;

#endif

// The rectangle operations on corner pairs (lo, hi) of a BoundingRect. Corners are loaded, and
// stored, a pair at a time: a loop of includes then keeps the growing rectangle in two registers
// (a copy of the whole object makes compilers keep it in memory). The emptiness tests are
// branches, not selections: they are almost always false and, taken out of the chain of min/max
// from call to call, cost no latency.

// True when the corners hold no point: lo above hi along some axis (a NaN never makes it empty).
inline bool cornersEmpty(const float2& lo, const float2& hi) {
    return anyAbove(load(lo), load(hi));
}
inline void assignCorners(float2& lo, float2& hi, const float2& fromLo, const float2& fromHi) {
    store(lo, load(fromLo));
    store(hi, load(fromHi));
}
// f takes c's component where c is smaller (lower) or greater (raise); a NaN on either side keeps
// f, and so do equal values (+0 and -0 included).
inline void lowerToward(float2& f, const float2& c) {
    store(f, lowered(load(f), load(c)));
}
inline void raiseToward(float2& f, const float2& c) {
    store(f, raised(load(f), load(c)));
}
// (lo, hi) grown to hold (rectLo, rectHi): an empty rectangle takes the argument, an empty
// argument changes nothing.
inline void includeCorners(float2& lo, float2& hi, const float2& rectLo, const float2& rectHi) {
    const Pair l = load(lo), h = load(hi);
    const Pair rl = load(rectLo), rh = load(rectHi);
    if (anyAbove(l, h)) {
        store(lo, rl);
        store(hi, rh);
    } else if (!anyAbove(rl, rh)) {
        store(lo, lowered(l, rl));
        store(hi, raised(h, rh));
    }
}
// Both corners of the argument within (lo, hi), without branches: the answer is hard to predict.
inline bool containsCorners(const float2& lo, const float2& hi, const float2& rectLo, const float2& rectHi) {
    return encloses(load(lo), load(hi), load(rectLo), load(rectHi));
}
// Nowhere for an empty argument, no change when (lo, hi) is empty, else the common part.
inline void intersectCorners(float2& lo, float2& hi, const float2& rectLo, const float2& rectHi) {
    const Pair l = load(lo), h = load(hi);
    const Pair rl = load(rectLo), rh = load(rectHi);
    if (anyAbove(rl, rh)) {
        lo = float2(std::numeric_limits<float>::infinity());
        hi = float2(-std::numeric_limits<float>::infinity());
    } else if (!anyAbove(l, h)) {
        store(hi, lowered(h, rh));
        store(lo, raised(l, rl));
    }
}

} // namespace detail
} // namespace ZIR

#endif
