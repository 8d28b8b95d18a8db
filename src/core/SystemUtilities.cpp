// The processor count from NUMBER_OF_PROCESSORS, and the KOB address-lookup slot.

#include <zir/core/SystemUtilities.h>

#include "core/ParseInteger.h"

#include <atomic>
#include <cstdlib>

namespace ZIR {

namespace {
// Atomic so that a host that installs it late races with nobody's undefined behaviour.
std::atomic<KOBGetAddressProc> kobGetAddressProc{nullptr};
} // namespace

int getNumberOfCores() {
    const char* text = std::getenv("NUMBER_OF_PROCESSORS");
    if (text == nullptr)
        return 1;
    const int count = Internal::parseIntClamped(text);
    return count >= 1 ? count : 1;
}

void SetKOBGetAddressProc(KOBGetAddressProc proc) {
    kobGetAddressProc.store(proc, std::memory_order_release);
}

KOBGetAddressProc GetKOBGetAddressProc() {
    return kobGetAddressProc.load(std::memory_order_acquire);
}

} // namespace ZIR
