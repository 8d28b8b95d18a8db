#ifndef ZIR_CORE_MEMORY_ZIRMEMORY_H
#define ZIR_CORE_MEMORY_ZIRMEMORY_H

// Allocation hooks and the library's object allocation.
//
// The host may install its own allocation, executable-memory and memory-check functions, each
// pair once and only while the library is not initialized; misuse fails a ZIR_ASSERT and leaves
// the installed hooks as they were. From then on every allocation of the library reaches them,
// or the global operator new/delete while none is installed. Hooks are called from whichever
// thread allocates, without any lock of the library held, so they must be thread-safe. An
// allocation hook reports exhaustion by throwing; a null result is turned into std::bad_alloc.

#include <zir/core/ZIRCoreExport.h>

#include <cstddef>
#include <type_traits>

namespace ZIR {

// The kind of an allocation request. The underlying type is fixed, so a hook receives whatever
// value a caller passed; the default path treats every value other than eMemoryTypeArray as an
// object request.
enum MemoryType : int { eMemoryTypeObject = 0, eMemoryTypeArray = 1 };

using AllocationFunction = void* (*)(std::size_t size, MemoryType type, const char* file, int line);
using DeallocationFunction = void (*)(void* block, MemoryType type, const char* file, int line);
using ExecutableAllocationFunction = void* (*)(std::size_t size, const char* file, int line);
using ExecutableDeallocationFunction = void (*)(void* block, const char* file, int line);
using MemoryCheckFunction = bool (*)(const void* block, std::size_t size);

// A null argument leaves that hook absent; it may still be installed by a later call.
ZIR_CORE_EXPORT void setAllocationDeallocationFunction(AllocationFunction allocate,
                                                       DeallocationFunction deallocate);
ZIR_CORE_EXPORT void setExecutableAllocationDeallocationFunction(ExecutableAllocationFunction allocate,
                                                                 ExecutableDeallocationFunction deallocate);
ZIR_CORE_EXPORT void setMemoryCheckFunction(MemoryCheckFunction check);

} // namespace ZIR

// The library's allocation entry: the placement form that `new (type, file, line) T` selects.
// Forwards to the installed allocation hook, else to the global operator new (new[] for arrays).
// Never returns null: exhaustion, or a hook that returned null, throws std::bad_alloc.
ZIR_CORE_EXPORT void* operator new(std::size_t size, ZIR::MemoryType type, const char* file, int line);
// The matching release; also called by the runtime when a constructor run by the new-expression
// above throws. Forwards to the deallocation hook (a null block included), else the global delete.
ZIR_CORE_EXPORT void operator delete(void* block, ZIR::MemoryType type, const char* file, int line) noexcept;

namespace ZIR_private {

template <class T> inline void deleteObject(T* p, const char* file, int line) {
    if (p == nullptr)
        return;
    // A polymorphic object may be released through a base pointer: free the complete object.
    void* block;
    if constexpr (std::is_polymorphic<T>::value)
        block = const_cast<void*>(dynamic_cast<const volatile void*>(p));
    else
        block = const_cast<void*>(static_cast<const volatile void*>(p));
    p->~T();
    ::operator delete(block, ZIR::eMemoryTypeObject, file, line);
}

} // namespace ZIR_private

// Every heap object of the library is made with ZIR_NEW and released with ZIR_DELETE, never with a
// plain delete-expression. ZIR_DELETE of null does nothing.
#define ZIR_NEW new (::ZIR::eMemoryTypeObject, __FILE__, __LINE__)
#define ZIR_DELETE(p) ::ZIR_private::deleteObject((p), __FILE__, __LINE__)

#endif
