// The processor layer where the processor is not x86-64: no features to report.

#include "core/platform/Platform.h"

namespace ZIR {
namespace Internal {
namespace Platform {

// The features this library asks for are x86 features; no other processor has them to report.
ProcessorFeatures queryProcessorFeatures() {
    return ProcessorFeatures();
}

void cpuRelax() {}

// SSE2 is an x86 feature; no other processor has it to report.
bool processorHasSSE2() {
    return false;
}

} // namespace Platform
} // namespace Internal
} // namespace ZIR
