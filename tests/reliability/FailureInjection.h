#ifndef ZIR_TESTS_RELIABILITY_FAILUREINJECTION_H
#define ZIR_TESTS_RELIABILITY_FAILUREINJECTION_H

// Allocation-failure sweeps. An operation is run again and again with the k-th allocation failing
// (k = 1, 2, ...) until it completes; after every failed run the blocks it took must all be back,
// and the caller checks the state the operation promises after a failure.
//
// Two sources of allocations can be failed: the library's allocation hook (the counting hook of
// support/CountingHooks.h, installed by HookedTest) and the global operator new of this test program
// (GlobalAllocationCounter.cpp), which the standard strings, streams and containers on the standard
// allocator use. A sweep fails one source at a time; the other keeps working.

#include "support/CountingHooks.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <new>
#include <string>

namespace ZIRTest {

// The global operator new and delete of this program count every block and can fail the k-th
// allocation from arming on (then they work again).
struct GlobalAllocations {
    static long outstanding();
    static void failAllocation(long k);
};

enum class Source { Hook, GlobalNew };

inline const char* sourceName(Source s) {
    return s == Source::Hook ? "hook" : "global new";
}

inline long outstanding(Source s) {
    return s == Source::Hook ? counters().outstanding() : GlobalAllocations::outstanding();
}

inline void failAllocation(Source s, long k) {
    if (s == Source::Hook)
        counters().failAllocation(k);
    else
        GlobalAllocations::failAllocation(k);
}

// What a sweep found: how many runs failed (failure points tried) before one completed.
struct SweepResult {
    long failurePoints = 0;
    bool completed = false;
};

// Runs op with the k-th allocation of source failing. Returns true when op completed (the failure
// was never reached), false when op threw std::bad_alloc. Any other exception escapes to the test.
template <class Op> bool runWithFailureAt(Source source, long k, Op&& op) {
    failAllocation(source, k);
    try {
        op();
    } catch (const std::bad_alloc&) {
        failAllocation(source, 0);
        return false;
    } catch (...) {
        failAllocation(source, 0);
        throw;
    }
    failAllocation(source, 0);
    return true;
}

// The same for an operation that keeps nothing when it fails: every block it took must be back.
template <class Op> bool completesWithFailureAt(Source source, long k, Op&& op) {
    const long before = outstanding(source);
    const bool done = runWithFailureAt(source, k, op);
    if (!done) {
        EXPECT_EQ(outstanding(source), before) << sourceName(source) << " failure at allocation " << k;
    }
    return done;
}

// trial(source, k) prepares what the operation needs, calls completesWithFailureAt(source, k, ...),
// checks the promised state and cleans up; it returns what completesWithFailureAt returned. The
// sweep stops at the first k whose run completes (or at limit, which fails the test).
template <class Trial> SweepResult sweep(const char* what, Source source, Trial&& trial, long limit = 10000) {
    SweepResult result;
    for (long k = 1; k <= limit; ++k) {
        if (trial(source, k)) {
            result.completed = true;
            break;
        }
        ++result.failurePoints;
        if (::testing::Test::HasFatalFailure())
            break;
    }
    EXPECT_TRUE(result.completed) << what << ": still failing after " << limit << " failure points";
    std::printf("[ sweep    ] %s (%s): %ld failure points\n", what, sourceName(source), result.failurePoints);
    return result;
}

// Both sources, one after the other; returns the failure points of both.
template <class Trial> long sweepBoth(const char* what, Trial&& trial, long limit = 10000) {
    return sweep(what, Source::Hook, trial, limit).failurePoints +
           sweep(what, Source::GlobalNew, trial, limit).failurePoints;
}

} // namespace ZIRTest

#endif
