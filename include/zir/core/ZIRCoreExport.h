#ifndef ZIR_CORE_ZIRCOREEXPORT_H
#define ZIR_CORE_ZIRCOREEXPORT_H

// ZIR_CORE_EXPORT marks every class, function and data symbol of the library's interface.
// The library is built with hidden visibility: whatever is not marked stays internal.
// On Windows the DLL exports what is marked and its clients import it; a program that links the
// library's objects themselves instead of the DLL (ZIR_CORE_STATIC) imports nothing.
#if defined(_WIN32)
#if defined(ZIR_CORE_BUILDING)
#define ZIR_CORE_EXPORT __declspec(dllexport)
#elif defined(ZIR_CORE_STATIC)
#define ZIR_CORE_EXPORT
#else
#define ZIR_CORE_EXPORT __declspec(dllimport)
#endif
#else
#define ZIR_CORE_EXPORT __attribute__((visibility("default")))
#endif

// ZIR_CORE_EXPORT_INLINE marks an inline member of an exported class whose out-of-line copy the
// library still exports for programs built before the member became inline. Only shared objects
// need it (inline members are hidden there); in a Windows DLL's class an inline member is the
// client's own, and marking it again would declare its definition imported.
#if defined(_WIN32)
#define ZIR_CORE_EXPORT_INLINE
#else
#define ZIR_CORE_EXPORT_INLINE ZIR_CORE_EXPORT
#endif

// ZIR_CORE_EXTERN_TEMPLATES is 1 where clients use the library's own instantiations of ZIR::String
// and ZIRAllocator<char>. A Windows DLL does not export the inline members of an instantiation, so
// a client of the DLL instantiates both itself: the allocator is stateless and reaches the DLL's
// allocation entry points, so its strings and the library's mix freely.
#if !defined(_WIN32) || defined(ZIR_CORE_BUILDING) || defined(ZIR_CORE_STATIC)
#define ZIR_CORE_EXTERN_TEMPLATES 1
#else
#define ZIR_CORE_EXTERN_TEMPLATES 0
#endif

#endif
