#ifndef ZIR_CORE_THREADID_H
#define ZIR_CORE_THREADID_H

// ThreadID: a comparable, printable identity of a thread, a plain copyable value. On Linux it is
// the kernel's thread id, which is never 0; 0 stands for no thread (ThreadID(no_such_thread())).
// ThreadID() always describes the thread that runs the constructor and costs no system call after
// a thread's first use (the value is cached per thread, and renewed in the child after fork).
// operator< is the strict order under which identities key ordered maps; there is no operator!=.

#include <zir/core/ZIRCoreExport.h>
#include <zir/core/memory/ZIRString.h>

#include <cstdint>

namespace ZIR {

class ZIR_CORE_EXPORT ThreadID {
public:
    // Selects the constructor of the identity that no thread has.
    struct no_such_thread {};

    ThreadID();
    explicit ThreadID(no_such_thread);

    // The number in plain decimal digits; the identity of no thread gives "0". Throws only what
    // the library allocator throws.
    String asString() const;

private:
    friend bool operator==(const ThreadID& a, const ThreadID& b);
    friend bool operator<(const ThreadID& a, const ThreadID& b);

    std::uint32_t id_;
};

// The numbers are equal.
inline bool operator==(const ThreadID& a, const ThreadID& b) {
    return a.id_ == b.id_;
}
// The first number is smaller (unsigned).
inline bool operator<(const ThreadID& a, const ThreadID& b) {
    return a.id_ < b.id_;
}

} // namespace ZIR

#endif
