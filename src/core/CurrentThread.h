#ifndef ZIR_SRC_CORE_CURRENTTHREAD_H
#define ZIR_SRC_CORE_CURRENTTHREAD_H

// Internal: the calling thread's identity, cached per thread so that the path of every log line
// makes no system call. The cache is renewed in the child after fork.

#include <cstdint>

namespace ZIR {
namespace Internal {

struct CurrentThread {
    std::uint32_t id;     // 0 until the thread's first use
    unsigned char length; // of text
    char text[11];        // id in decimal digits, not NUL-terminated
};

// The calling thread's entry, filled on first use.
const CurrentThread& currentThread();

} // namespace Internal
} // namespace ZIR

#endif
