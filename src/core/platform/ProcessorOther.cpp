#include "core/platform/Platform.h"

namespace ZIR {
namespace Platform {

void cpuRelax() {}

// SSE2 is an x86 feature; no other processor has it to report.
bool processorHasSSE2() {
    return false;
}

} // namespace Platform
} // namespace ZIR
