#ifndef ZIR_CORE_UTILITY_SHAREDPTR_H
#define ZIR_CORE_UTILITY_SHAREDPTR_H

// ZIRDeleter<T>: the deleter of shared pointers to objects made with ZIR_NEW. Build a shared
// object from three parts so that the object and the pointer's count record both pass through
// the library's allocation entry:
//     boost::shared_ptr<T> p(ZIR_NEW T(...), ZIR::ZIRDeleter<T>(), ZIR::ZIRAllocator<T>());
// If the count record cannot be allocated, the deleter releases the object before the
// exception leaves the constructor.

#include <zir/core/memory/ZIRMemory.h>

namespace ZIR {

template <class T> struct ZIRDeleter {
    // Destroys *p and releases its block; null does nothing.
    void operator()(T* p) const noexcept { ZIR_private::deleteObject(p, __FILE__, __LINE__); }
};

} // namespace ZIR

#endif
