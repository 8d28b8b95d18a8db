// CurrentThread: the calling thread's identity and its decimal text, asked of the system once.
//
// ThreadID and the "threadid" prefix item read it. The system is asked on the thread's first use
// and again in the child after fork, where only the forking thread lives on and must not keep its
// parent's identity.
#ifndef ZIR_SRC_CORE_CURRENTTHREAD_H
#define ZIR_SRC_CORE_CURRENTTHREAD_H

#include <cstdint>
#include <string_view>

namespace ZIR {
namespace Internal {

struct CurrentThread {
    std::uint32_t id;     // 0 until the thread's first use
    unsigned char length; // of digits
    char digits[10];      // id in decimal, not NUL-terminated

    std::string_view text() const { return std::string_view(digits, length); }
};

// The calling thread's entry, filled on first use; never id 0 once returned.
const CurrentThread& currentThread();

// Registers the handler that makes the child's thread after fork ask the system for its identity
// again; once per process, the first call (later calls do nothing). Done on a thread's first use,
// and by the log manager's fork handling before it registers its own, so that its handlers, which
// use the thread's identity, run after this one in the child and never register a handler from
// inside one.
void registerThreadForkHandler();

} // namespace Internal
} // namespace ZIR

#endif
