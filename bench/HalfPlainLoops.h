#ifndef ZIR_BENCH_HALFPLAINLOOPS_H
#define ZIR_BENCH_HALFPLAINLOOPS_H

// half(float) one value at a time in the plainest loops over a std::vector<float> (by index into a
// vector of the same size, and appended with push_back), ours and Imath's, as a client's code
// builds them at each optimisation level: HalfPlainLoops.cpp is compiled once per
// level (bench/CMakeLists.txt), each build in a namespace of its own, so that one run compares them.

#include <zir/core/math/Half.h>

#include <Imath/half.h>

#include <vector>

#define ZIR_HALF_PLAIN_LOOPS(level)                                                                          \
    namespace level {                                                                                        \
    void oursToHalf(const std::vector<float>& in, std::vector<ZIR::half>& out);                              \
    void imathToHalf(const std::vector<float>& in, std::vector<Imath::half>& out);                           \
    void oursAppended(const std::vector<float>& in, std::vector<ZIR::half>& out);                            \
    void imathAppended(const std::vector<float>& in, std::vector<Imath::half>& out);                         \
    }

namespace HalfPlainLoops {
ZIR_HALF_PLAIN_LOOPS(o2)
ZIR_HALF_PLAIN_LOOPS(o3)
ZIR_HALF_PLAIN_LOOPS(o3v3)
} // namespace HalfPlainLoops

#undef ZIR_HALF_PLAIN_LOOPS

#endif
