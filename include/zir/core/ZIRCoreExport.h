#ifndef ZIR_CORE_ZIRCOREEXPORT_H
#define ZIR_CORE_ZIRCOREEXPORT_H

// ZIR_CORE_EXPORT marks every class, function and data symbol of the library's interface.
// The library is built with hidden visibility: whatever is not marked stays internal.
#if defined(_WIN32)
#if defined(ZIR_CORE_BUILDING)
#define ZIR_CORE_EXPORT __declspec(dllexport)
#else
#define ZIR_CORE_EXPORT __declspec(dllimport)
#endif
#else
#define ZIR_CORE_EXPORT __attribute__((visibility("default")))
#endif

#endif
