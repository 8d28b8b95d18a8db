#ifndef ZIR_CORE_DETAIL_HOOKDISPATCH_H
#define ZIR_CORE_DETAIL_HOOKDISPATCH_H

// The one path from a request for general memory to the installed hooks or the global operators,
// taken by the library operator new and operator delete (ZIRMemory.h) and by ZIRAllocator; not an interface
// of its own. Both functions are inline: a request costs the load of one hook pointer and one call.

#include <zir/core/memory/ZIRMemory.h>
#include <zir/core/memory/ZIRMemoryPrivate.h>

#include <cstddef>
#include <new>

namespace ZIR {
namespace detail {

// The installed allocation hook's block for the four arguments; without a hook, the global
// operator new[] for eMemoryTypeArray and operator new for every other type. Never null: a hook
// that returns null is reported as std::bad_alloc, as exhaustion of the global operators is.
inline void* allocateBlock(std::size_t size, ZIR::MemoryType type, const char* file, int line) {
    if (ZIR_private::allocationFunction != nullptr) {
        void* block = ZIR_private::allocationFunction(size, type, file, line);
        if (block == nullptr)
            throw std::bad_alloc();
        return block;
    }
    if (type == eMemoryTypeArray)
        return ::operator new[](size);
    return ::operator new(size);
}

// Passes the block (null included) to the installed deallocation hook with the four arguments;
// without a hook, to the global operator delete[] for eMemoryTypeArray and operator delete for
// every other type.
inline void releaseBlock(void* block, MemoryType type, const char* file, int line) noexcept {
    if (ZIR_private::deallocationFunction != nullptr) {
        ZIR_private::deallocationFunction(block, type, file, line);
        return;
    }
    if (type == eMemoryTypeArray)
        ::operator delete[](block);
    else
        ::operator delete(block);
}

} // namespace detail
} // namespace ZIR

#endif
