#include <zir/core/memory/ZIRMemory.h>

#include <zir/core/CoreLibrary.h>
#include <zir/core/exceptions/Assert.h>
#include <zir/core/memory/ZIRMemoryPrivate.h>

namespace ZIR {

void setAllocationDeallocationFunction(AllocationFunction allocate, DeallocationFunction deallocate) {
    ZIR_ASSERT(!Core::Library::isInitialized());
    ZIR_ASSERT(ZIR_private::allocationFunction == NULL);
    ZIR_ASSERT(ZIR_private::deallocationFunction == NULL);
    ZIR_private::allocationFunction = allocate;
    ZIR_private::deallocationFunction = deallocate;
}

void setExecutableAllocationDeallocationFunction(ExecutableAllocationFunction allocate,
                                                 ExecutableDeallocationFunction deallocate) {
    ZIR_ASSERT(!Core::Library::isInitialized());
    ZIR_ASSERT(ZIR_private::executableAllocationFunction == NULL);
    ZIR_ASSERT(ZIR_private::executableDeallocationFunction == NULL);
    ZIR_private::executableAllocationFunction = allocate;
    ZIR_private::executableDeallocationFunction = deallocate;
}

void setMemoryCheckFunction(MemoryCheckFunction check) {
    ZIR_ASSERT(!Core::Library::isInitialized());
    ZIR_ASSERT(ZIR_private::memoryCheckFunction == NULL);
    ZIR_private::memoryCheckFunction = check;
}

} // namespace ZIR
