#ifndef ZIR_CORE_MEMORY_ZIRALIGNEDALLOCATOR_H
#define ZIR_CORE_MEMORY_ZIRALIGNEDALLOCATOR_H

// ZIRAlignedAllocator<T, Alignment>: the stateless, standard-conforming allocator of containers
// whose storage must start on an Alignment-byte boundary, such as runs of float4 for the SSE
// batch operations (16) or data kept on cache lines (64). Every block is a newAlignedMemory block
// of the object kind, so it reaches the installed allocation hook too, and it is aligned whatever
// alignment the hook's own blocks have. All instances with the same Alignment are interchangeable
// and compare equal; rebinding keeps the Alignment.
//
// Alignment is a power of two; where alignof(T) is stricter, blocks follow alignof(T) (the member
// `alignment` gives the boundary in effect). allocate(n) never returns null: n above max_size()
// throws std::bad_array_new_length before anything is requested, a total that does not fit in
// size_t with the padding throws std::bad_alloc, and exhaustion throws as the hook or operator new
// reports it. Elements are constructed and destroyed the standard way (std::allocator_traits).

#include <zir/core/memory/ZIRMemory.h>
#include <zir/core/memory/ZIRMemoryPrivate.h>

#include <climits>
#include <cstddef>
#include <limits>
#include <new>
#include <type_traits>

namespace ZIR {

template <class T, std::size_t Alignment> class ZIRAlignedAllocator {
    static_assert(Alignment != 0 && (Alignment & (Alignment - 1)) == 0, "the alignment is a power of two");
    static_assert(Alignment <= static_cast<std::size_t>(INT_MAX), "the alignment fits in an int");

public:
    using value_type = T;
    using pointer = T*;
    using const_pointer = const T*;
    using size_type = std::size_t;
    using difference_type = std::ptrdiff_t;
    using propagate_on_container_move_assignment = std::true_type;
    using is_always_equal = std::true_type;

    // The boundary every block starts on.
    static constexpr std::size_t alignment = Alignment > alignof(T) ? Alignment : alignof(T);

    template <class U> struct rebind { using other = ZIRAlignedAllocator<U, Alignment>; };

    ZIRAlignedAllocator() noexcept = default;
    ZIRAlignedAllocator(const ZIRAlignedAllocator&) noexcept = default;
    template <class U> ZIRAlignedAllocator(const ZIRAlignedAllocator<U, Alignment>&) noexcept {}
    ZIRAlignedAllocator& operator=(const ZIRAlignedAllocator&) noexcept = default;

    pointer allocate(size_type n) {
        if (n > max_size())
            throw std::bad_array_new_length();
        return static_cast<pointer>(
            ZIR_private::newAlignedMemory(eMemoryTypeObject, n * sizeof(T), static_cast<int>(alignment)));
    }

    void deallocate(pointer p, size_type) noexcept { ZIR_private::deleteAlignedMemory(eMemoryTypeObject, p); }

    size_type max_size() const noexcept { return std::numeric_limits<std::size_t>::max() / sizeof(T); }
};

template <class T, class U, std::size_t Alignment>
inline bool operator==(const ZIRAlignedAllocator<T, Alignment>&,
                       const ZIRAlignedAllocator<U, Alignment>&) noexcept {
    return true;
}
template <class T, class U, std::size_t Alignment>
inline bool operator!=(const ZIRAlignedAllocator<T, Alignment>&,
                       const ZIRAlignedAllocator<U, Alignment>&) noexcept {
    return false;
}

} // namespace ZIR

#endif
