// Random sequences of region operations on a BoundingRect and, in parallel, on a BoundingRegion
// that must always hold the same corners. After each step the containment properties of the
// operation are checked.
//
// Input: one mode byte, then steps of one operation byte and the values it needs. In the exact mode
// every coordinate is a multiple of 1/4 below 8192 in magnitude and matrices hold small integers,
// so sums, differences and products are exact and the properties hold without tolerance. In the
// raw mode coordinates are arbitrary float bit patterns (NaNs, infinities, denormals): then only
// the parallel wrapper, the NaN rules and the absence of undefined behaviour are checked.

#include "FuzzCheck.h"

#include <zir/core/exceptions/InternalException.h>
#include <zir/core/math/region_2d/BoundingRect.h>
#include <zir/core/math/region_2d/BoundingRegion.h>
#include <zir/core/memory/ZIRMemory.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

using namespace ZIR;

namespace {

bool sameBits(float a, float b) {
    return std::memcmp(&a, &b, sizeof a) == 0 || (std::isnan(a) && std::isnan(b));
}

bool sameCorners(const BoundingRect& a, const BoundingRect& b) {
    return sameBits(a.minimum().x, b.minimum().x) && sameBits(a.minimum().y, b.minimum().y) &&
           sameBits(a.maximum().x, b.maximum().x) && sameBits(a.maximum().y, b.maximum().y);
}

bool hasNaN(const BoundingRect& r) {
    return std::isnan(r.minimum().x) || std::isnan(r.minimum().y) || std::isnan(r.maximum().x) ||
           std::isnan(r.maximum().y);
}

// Small enough that every sum and product the checks form with the exact mode's values is exact:
// corners are multiples of 1/4, samples of 1/8, and matrix elements at most 4 in magnitude.
bool isSmall(const BoundingRect& r) {
    const float limit = 65536.0f;
    return std::fabs(r.minimum().x) <= limit && std::fabs(r.minimum().y) <= limit &&
           std::fabs(r.maximum().x) <= limit && std::fabs(r.maximum().y) <= limit;
}

// The corners, the edge midpoints and the centre of a non-empty finite rectangle.
std::vector<float2> samples(const BoundingRect& r) {
    const float2 lo = r.minimum(), hi = r.maximum();
    const float mx = (lo.x + hi.x) / 2, my = (lo.y + hi.y) / 2;
    return {lo,
            float2(hi.x, lo.y),
            hi,
            float2(lo.x, hi.y),
            float2(mx, lo.y),
            float2(mx, hi.y),
            float2(lo.x, my),
            float2(hi.x, my),
            float2(mx, my)};
}

// a contains every sample of b (b non-empty and finite).
bool coversSamples(const BoundingRect& a, const BoundingRect& b) {
    for (const float2& p : samples(b))
        if (!a.contains(p))
            return false;
    return true;
}

// A wrapper holding exactly b's corners, empty ones included (the two-corner constructor would
// order them).
BoundingRegion wrap(const BoundingRect& b) {
    BoundingRegion w;
    w.include(b);
    return w;
}

class Steps {
public:
    Steps(const unsigned char* data, std::size_t size) : in_(data, size) {
        exact_ = (in_.take<unsigned char>() & 1) == 0;
    }

    bool more() const { return !in_.empty(); }
    bool exact() const { return exact_; }
    unsigned char op() { return in_.take<unsigned char>(); }

    float value() {
        if (exact_)
            return float(in_.take<std::int16_t>()) / 4.0f;
        const std::uint32_t bits = in_.take<std::uint32_t>();
        float f;
        std::memcpy(&f, &bits, sizeof f);
        return f;
    }
    float2 point() {
        const float x = value();
        return float2(x, value());
    }
    BoundingRect rect() {
        const float2 a = point();
        return BoundingRect(a, point());
    }
    float2x2 matrix() {
        float2x2 m;
        for (float* e = m.begin(); e != m.end(); ++e)
            *e = exact_ ? float(in_.take<std::int8_t>() % 5) : value();
        return m;
    }

private:
    FuzzInput in_;
    bool exact_;
};

class Run {
public:
    explicit Run(Steps& steps) : steps_(steps) {}

    void step() {
        const unsigned char op = steps_.op();
        const BoundingRect before = r_;
        const bool checkable = steps_.exact() && !r_.isEmpty() && isSmall(r_);
        switch (op % 16) {
        case 0: { // include a point
            const float2 p = steps_.point();
            r_.include(p);
            w_.include(p);
            if (!std::isnan(p.x) && !std::isnan(p.y) && !hasNaN(before))
                FUZZ_CHECK(r_.contains(p));
            break;
        }
        case 1: { // include a rectangle, as a rectangle or as a wrapper (the hull path)
            const BoundingRect b = steps_.rect();
            include(b, op & 0x10);
            if (steps_.exact() && !b.isEmpty())
                FUZZ_CHECK(coversSamples(r_, b));
            if (checkable)
                FUZZ_CHECK(coversSamples(r_, before));
            break;
        }
        case 2: { // intersect
            const BoundingRect b = steps_.rect();
            if (op & 0x10) {
                r_.intersect(b);
                w_.intersect(b);
            } else {
                const BoundingRegion wb = wrap(b);
                r_.intersect(wb);
                w_.intersect(wb);
            }
            if (steps_.exact() && !r_.isEmpty() && isSmall(r_)) {
                FUZZ_CHECK(coversSamples(before, r_));
                FUZZ_CHECK(coversSamples(b, r_));
            }
            if (checkable && !b.isEmpty()) {
                BoundingRect common = before; // every point of both stays
                common.intersect(b);
                if (!common.isEmpty())
                    FUZZ_CHECK(coversSamples(r_, common));
            }
            break;
        }
        case 3: { // subtract: the result covers what is left and stays inside the rectangle
            const BoundingRect b = steps_.rect();
            if (op & 0x10) {
                r_.subtract(b);
                w_.subtract(b);
            } else {
                const BoundingRegion wb = wrap(b);
                r_.subtract(wb);
                w_.subtract(wb);
            }
            if (checkable) {
                for (const float2& p : samples(before))
                    if (!b.contains(p))
                        FUZZ_CHECK(r_.contains(p));
                if (!r_.isEmpty())
                    FUZZ_CHECK(coversSamples(before, r_));
            }
            break;
        }
        case 4: { // dilate: every sum of a point of each is inside
            const BoundingRect b = steps_.rect();
            if (op & 0x10) {
                r_.dilate(b);
                w_.dilate(b);
            } else {
                const BoundingRegion wb = wrap(b);
                r_.dilate(wb);
                w_.dilate(wb);
            }
            if (b.isEmpty())
                FUZZ_CHECK(r_.isEmpty());
            else if (checkable && isSmall(b))
                for (const float2& p : samples(before))
                    for (const float2& q : samples(b))
                        FUZZ_CHECK(r_.contains(p + q));
            break;
        }
        case 5: { // erode: b moved by any point of the result lies inside the rectangle
            const BoundingRect b = steps_.rect();
            r_.erode(b);
            w_.erode(b);
            if (b.isEmpty())
                FUZZ_CHECK(r_ == BoundingRect::infinitePlane());
            else if (checkable && isSmall(b) && !r_.isEmpty())
                for (const float2& p : samples(r_))
                    for (const float2& q : samples(b))
                        FUZZ_CHECK(before.contains(p + q));
            break;
        }
        case 6: { // transform: the image of every point is inside
            const float2x2 m = steps_.matrix();
            r_.transform(m);
            w_.transform(m);
            if (checkable)
                for (const float2& p : samples(before))
                    FUZZ_CHECK(r_.contains(m * p));
            if (before.isEmpty())
                FUZZ_CHECK(r_.isEmpty());
            break;
        }
        case 7: { // translate
            const float2 o = steps_.point();
            r_.translate(o);
            w_.translate(o);
            if (checkable)
                for (const float2& p : samples(before))
                    FUZZ_CHECK(r_.contains(o + p));
            break;
        }
        case 8: { // outset and inset; negative or NaN amounts throw and change nothing
            const float2 v = steps_.point();
            const bool valid = v.x >= 0.f && v.y >= 0.f;
            bool thrown = false;
            try {
                if (op & 0x10) {
                    r_.outset(v);
                    w_.outset(v);
                } else {
                    r_.inset(v);
                    w_.inset(v);
                }
            } catch (const InternalException&) {
                thrown = true;
            }
            FUZZ_CHECK(thrown == !valid);
            if (thrown)
                FUZZ_CHECK(sameCorners(r_, before));
            else if (checkable && (op & 0x10))
                FUZZ_CHECK(coversSamples(r_, before));
            else if (checkable && !r_.isEmpty() && isSmall(r_))
                FUZZ_CHECK(coversSamples(before, r_));
            break;
        }
        case 9:
            r_.makeNowhere();
            w_.makeNowhere();
            FUZZ_CHECK(r_.isEmpty() && w_.isEmpty());
            break;
        case 10:
            r_.makeEverywhere();
            w_.makeEverywhere();
            FUZZ_CHECK(r_.contains(BoundingRect::infinitePlane()) && r_.contains(BoundingRect()));
            break;
        case 11: { // copies, clones and assignment keep the corners
            BoundingRegion copy(w_);
            FUZZ_CHECK(copy == w_ || hasNaN(r_));
            BoundingRegion* clone = w_.clone();
            FUZZ_CHECK(sameCorners(clone->boundingRect(), w_.boundingRect()));
            ZIR_DELETE(clone);
            BoundingRect* rectClone = r_.clone();
            FUZZ_CHECK(sameCorners(*rectClone, r_));
            ZIR_DELETE(rectClone);
            BoundingRegion other(steps_.point(), steps_.point());
            other = w_;
            w_ = other;
            break;
        }
        default: { // queries
            const float2 p = steps_.point();
            FUZZ_CHECK(r_.contains(p) == (p.x >= r_.minimum().x && p.y >= r_.minimum().y &&
                                          r_.maximum().x >= p.x && r_.maximum().y >= p.y));
            if (std::isnan(p.x) || std::isnan(p.y))
                FUZZ_CHECK(!r_.contains(p) && !w_.contains(p));
            const PointList hull = r_.convexHull();
            FUZZ_CHECK(hull.size() == (r_.isEmpty() ? 0u : 4u));
            if (!hasNaN(r_))
                for (const float2& q : hull)
                    FUZZ_CHECK(r_.contains(q));
            (void)r_.toString();
            (void)w_.toString();
            (void)r_.area();
            break;
        }
        }
        // The wrapper holds exactly the rectangle's corners (or nothing where the rectangle is nowhere).
        FUZZ_CHECK(sameCorners(w_.boundingRect(), r_));
        FUZZ_CHECK(w_.isEmpty() == r_.isEmpty());
    }

private:
    void include(const BoundingRect& b, bool asRect) {
        if (asRect) {
            r_.include(b);
            w_.include(b);
        } else {
            const BoundingRegion wb = wrap(b);
            r_.include(wb);
            w_.include(wb);
        }
    }

    Steps& steps_;
    BoundingRect r_;
    BoundingRegion w_;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, std::size_t size) {
    Steps steps(data, size);
    Run run(steps);
    for (int n = 0; steps.more() && n < 64; ++n)
        run.step();
    return 0;
}
