#ifndef ZIR_CORE_MEMORY_ZIRMEMORYPRIVATE_H
#define ZIR_CORE_MEMORY_ZIRMEMORYPRIVATE_H

// The hook pointers and the low-level memory entry points, aligned blocks and boundary arithmetic.
//
// The hook pointers are null at load, written only by the installers of ZIRMemory.h and never
// reset; every entry point reads its pointer afresh on each call and keeps no record of the blocks
// it hands out.

#include <zir/core/ZIRCoreExport.h>
#include <zir/core/memory/ZIRMemory.h>

#include <cstddef>
#include <cstdint>

namespace ZIR_private {

ZIR_CORE_EXPORT extern ZIR::AllocationFunction allocationFunction;
ZIR_CORE_EXPORT extern ZIR::DeallocationFunction deallocationFunction;
ZIR_CORE_EXPORT extern ZIR::ExecutableAllocationFunction executableAllocationFunction;
ZIR_CORE_EXPORT extern ZIR::ExecutableDeallocationFunction executableDeallocationFunction;
ZIR_CORE_EXPORT extern ZIR::MemoryCheckFunction memoryCheckFunction;

// Executable memory: through the installed hook, else a fresh readable, writable and executable
// mapping of at least size bytes. The default path returns null when the system refuses.
ZIR_CORE_EXPORT void* executableNew(std::size_t size, const char* file, int line);
// Releases the whole region that executableNew returned; null does nothing on the default path.
ZIR_CORE_EXPORT void executableDelete(void* block, const char* file, int line);
// The installed check's verdict on [block, block + size); true when no check is installed.
ZIR_CORE_EXPORT bool checkMemoryLegal(const void* block, std::size_t size);

// A block of size bytes at a multiple of alignment (any positive value, powers of two or not),
// carved out of one request of size + alignment + 8 bytes to the library operator new (an array
// request for eMemoryTypeArray, an object request for every other type). The raw address is kept
// in the 8 bytes before the returned block. An alignment of 0 or below fails a ZIR_ASSERT; a total
// that would not fit in size_t throws std::bad_alloc.
ZIR_CORE_EXPORT void* newAlignedMemory(ZIR::MemoryType type, std::size_t size, int alignment);
// Releases a block of newAlignedMemory; give the same kind (array or not). Null does nothing.
ZIR_CORE_EXPORT void deleteAlignedMemory(ZIR::MemoryType type, void* block);

// address modulo alignment, without a division when the alignment is a power of two (every
// alignment in practice), so that aligning to a run-time value costs a mask. An alignment of 0
// gives the address itself.
inline std::uintptr_t addressRemainder(std::uintptr_t address, std::uintptr_t alignment) {
    if ((alignment & (alignment - 1)) == 0)
        return address & (alignment - 1);
    return address % alignment;
}

} // namespace ZIR_private

namespace ZIR {

// value raised to the next multiple of boundary by remainder (truncating division, so a negative
// value that is no multiple moves up past the next multiple: -1 with 4 gives 4). A boundary of 0
// or below, or a result beyond the range of int, fails a ZIR_ASSERT.
ZIR_CORE_EXPORT int incrementToBoundary(int value, int boundary);
// The same for sizes, in unsigned 64-bit arithmetic with wrap-around; the boundary is widened as a
// signed value, so a negative one acts as a huge unsigned one. A boundary of 0 fails a ZIR_ASSERT.
ZIR_CORE_EXPORT std::size_t incrementToBoundaryPtr(std::size_t value, int boundary);

// True when the address, taken as an unsigned integer, is a whole multiple of alignment.
template <class Pointer, class Alignment> inline bool isAligned(Pointer p, Alignment alignment) {
    return ZIR_private::addressRemainder(reinterpret_cast<std::uintptr_t>(p),
                                         static_cast<std::uintptr_t>(alignment)) == 0;
}

} // namespace ZIR

#endif
