#ifndef ZIR_CORE_DETAIL_EXACTTYPE_H
#define ZIR_CORE_DETAIL_EXACTTYPE_H

// The exact-type test behind the inline rectangle operations of BoundingRect.h; not an interface
// of its own.

#include <cstring>
#include <typeinfo>

namespace ZIR {
namespace detail {

// The first word of a polymorphic object: its vtable pointer under the Itanium C++ ABI.
template <class Base> inline const void* vtableOf(const Base& object) {
    const void* vtable = nullptr;
    std::memcpy(&vtable, static_cast<const void*>(&object), sizeof vtable);
    return vtable;
}

// True when object's dynamic type is T itself, no class derived from it. With the Itanium C++ ABI
// the object's vtable pointer is compared with that of a fresh T: for a local or a temporary the
// compiler knows both and the test folds away. Elsewhere it compares type information.
template <class T, class Base> inline bool isExactly(const Base& object) {
#if defined(__GXX_ABI_VERSION)
    return vtableOf(object) == vtableOf(T());
#else
    return typeid(object) == typeid(T);
#endif
}

} // namespace detail
} // namespace ZIR

#endif
