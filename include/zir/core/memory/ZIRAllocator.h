#ifndef ZIR_CORE_MEMORY_ZIRALLOCATOR_H
#define ZIR_CORE_MEMORY_ZIRALLOCATOR_H

// ZIRAllocator<T>: the stateless, standard-conforming allocator of every container and string of
// the library. Blocks come from the installed allocation hook (as eMemoryTypeObject requests that
// name this header and one of two lines, one for allocation and one for release) or from the
// global operator new/delete. All instances are interchangeable and compare equal.
//
// allocate(n) never returns null: n above max_size() throws std::bad_array_new_length before
// anything is requested, exhaustion throws as the hook or operator new reports it, and a hook that
// returns null is reported as std::bad_alloc.

#include <zir/core/ZIRCoreExport.h>
#include <zir/core/detail/HookDispatch.h>
#include <zir/core/memory/ZIRMemory.h>

#include <cstddef>
#include <limits>
#include <memory>
#include <new>
#include <type_traits>
#include <utility>

namespace ZIR {

template <class T> class ZIRAllocator {
public:
    using value_type = T;
    using pointer = T*;
    using const_pointer = const T*;
    using reference = T&;
    using const_reference = const T&;
    using size_type = std::size_t;
    using difference_type = std::ptrdiff_t;
    using propagate_on_container_move_assignment = std::true_type;
    using is_always_equal = std::true_type;

    template <class U> struct rebind { using other = ZIRAllocator<U>; };

    ZIRAllocator() noexcept = default;
    ZIRAllocator(const ZIRAllocator&) noexcept = default;
    template <class U> ZIRAllocator(const ZIRAllocator<U>&) noexcept {}
    ZIRAllocator& operator=(const ZIRAllocator&) noexcept = default;

    // The object's address even where T overloads the unary operator &.
    pointer address(reference r) const noexcept { return std::addressof(r); }
    const_pointer address(const_reference r) const noexcept { return std::addressof(r); }

    pointer allocate(size_type n) {
        if (n > max_size())
            throw std::bad_array_new_length();
        return static_cast<pointer>(
            detail::allocateBlock(n * sizeof(T), eMemoryTypeObject, __FILE__, __LINE__));
    }
    pointer allocate(size_type n, const void*) { return allocate(n); }

    void deallocate(pointer p, size_type) noexcept {
        detail::releaseBlock(p, eMemoryTypeObject, __FILE__, __LINE__);
    }

    // Both construct forms and destroy are noexcept when the element's constructor and destructor
    // are: a vector then relocates such elements when it regrows (move and destroy, one pass) and
    // copies, keeping push_back's strong guarantee, those whose moves may throw. The null test is
    // part of the contract, though it keeps the containers' element loops from becoming block
    // copies (bench/README.md, Memory).

    // Copies v into place; a null p does nothing.
    void construct(pointer p, const T& v) noexcept(std::is_nothrow_copy_constructible<T>::value) {
        if (p != nullptr)
            ::new (static_cast<void*>(p)) T(v);
    }
    // The standard form: constructs in place from the forwarded arguments (moves where it can);
    // a null p does nothing here too.
    template <class U, class... Args>
    void construct(U* p, Args&&... args) noexcept(std::is_nothrow_constructible<U, Args...>::value) {
        if (p != nullptr)
            ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
    }

    template <class U> void destroy(U* p) noexcept(std::is_nothrow_destructible<U>::value) { p->~U(); }

    size_type max_size() const noexcept { return std::numeric_limits<std::size_t>::max() / sizeof(T); }
};

template <class T, class U> inline bool operator==(const ZIRAllocator<T>&, const ZIRAllocator<U>&) noexcept {
    return true;
}
template <class T, class U> inline bool operator!=(const ZIRAllocator<T>&, const ZIRAllocator<U>&) noexcept {
    return false;
}

// The members of ZIRAllocator<char> are exported with ZIR::String.
#if ZIR_CORE_EXTERN_TEMPLATES
extern template class ZIR_CORE_EXPORT ZIRAllocator<char>;
#endif

} // namespace ZIR

#endif
