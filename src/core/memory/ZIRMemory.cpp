// The installers of the host's allocation hooks: each once, before the library is initialized.

#include <zir/core/memory/ZIRMemory.h>

#include <zir/core/CoreLibrary.h>
#include <zir/core/exceptions/Assert.h>
#include <zir/core/memory/ZIRMemoryPrivate.h>

namespace ZIR {

void setAllocationDeallocationFunction(AllocationFunction allocate, DeallocationFunction deallocate) {
    ZIR_ASSERT(!Core::Library::isInitialized());
    // NULL, not nullptr: an assertion's text is its condition as written, and these texts read
    // "... == NULL" (hosts match them). The same holds for every installer below.
    ZIR_ASSERT(ZIR_private::allocationFunction == NULL);   // NOLINT(modernize-use-nullptr)
    ZIR_ASSERT(ZIR_private::deallocationFunction == NULL); // NOLINT(modernize-use-nullptr)
    ZIR_private::allocationFunction = allocate;
    ZIR_private::deallocationFunction = deallocate;
}

void setExecutableAllocationDeallocationFunction(ExecutableAllocationFunction allocate,
                                                 ExecutableDeallocationFunction deallocate) {
    ZIR_ASSERT(!Core::Library::isInitialized());
    ZIR_ASSERT(ZIR_private::executableAllocationFunction == NULL);   // NOLINT(modernize-use-nullptr)
    ZIR_ASSERT(ZIR_private::executableDeallocationFunction == NULL); // NOLINT(modernize-use-nullptr)
    ZIR_private::executableAllocationFunction = allocate;
    ZIR_private::executableDeallocationFunction = deallocate;
}

void setMemoryCheckFunction(MemoryCheckFunction check) {
    ZIR_ASSERT(!Core::Library::isInitialized());
    ZIR_ASSERT(ZIR_private::memoryCheckFunction == NULL); // NOLINT(modernize-use-nullptr)
    ZIR_private::memoryCheckFunction = check;
}

} // namespace ZIR
