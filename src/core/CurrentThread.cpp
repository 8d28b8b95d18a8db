// CurrentThread: the calling thread's identity, cached per thread and renewed in a forked child.

#include "core/CurrentThread.h"

#include "core/platform/Platform.h"

#include <charconv>

namespace ZIR {
namespace Internal {

namespace {

thread_local CurrentThread tlsCurrentThread = {0, 0, {}};

// In the child after fork: the next use asks the system again.
void forgetThreadAfterFork() {
    tlsCurrentThread.id = 0;
}

void fill(CurrentThread& entry) {
    registerThreadForkHandler();
    const std::uint32_t id = Internal::Platform::queryCurrentThreadId();
    const std::to_chars_result end = std::to_chars(entry.digits, entry.digits + sizeof entry.digits, id);
    entry.length = static_cast<unsigned char>(end.ptr - entry.digits);
    entry.id = id;
}

} // namespace

// Registered on first use: loading the library does no work of its own.
void registerThreadForkHandler() {
    static const bool registered =
        Internal::Platform::registerForkHandlers(nullptr, nullptr, &forgetThreadAfterFork);
    static_cast<void>(registered);
}

const CurrentThread& currentThread() {
    CurrentThread& entry = tlsCurrentThread;
    if (entry.id == 0)
        fill(entry);
    return entry;
}

} // namespace Internal
} // namespace ZIR
