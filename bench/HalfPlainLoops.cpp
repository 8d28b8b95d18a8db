// The plain per-value loops of HalfPlainLoops.h, built in namespace HalfPlainLoops::ZIR_LOOP_LEVEL
// with the flags of that level.

#include "HalfPlainLoops.h"

namespace HalfPlainLoops {
namespace ZIR_LOOP_LEVEL {

void oursToHalf(const std::vector<float>& in, std::vector<ZIR::half>& out) {
    for (std::size_t i = 0; i < in.size(); ++i)
        out[i] = ZIR::half(in[i]);
}

void imathToHalf(const std::vector<float>& in, std::vector<Imath::half>& out) {
    for (std::size_t i = 0; i < in.size(); ++i)
        out[i] = Imath::half(in[i]);
}

void oursAppended(const std::vector<float>& in, std::vector<ZIR::half>& out) {
    out.clear();
    for (float f : in)
        out.push_back(ZIR::half(f));
}

void imathAppended(const std::vector<float>& in, std::vector<Imath::half>& out) {
    out.clear();
    for (float f : in)
        out.push_back(Imath::half(f));
}

} // namespace ZIR_LOOP_LEVEL
} // namespace HalfPlainLoops
