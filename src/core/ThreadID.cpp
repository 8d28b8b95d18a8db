#include <zir/core/ThreadID.h>

#include "core/CurrentThread.h"
#include "core/platform/Platform.h"

#include <pthread.h>

#include <sstream>

namespace ZIR {

namespace Internal {

namespace {

thread_local CurrentThread tlsCurrentThread = {0, 0, {}};

// Only the forking thread lives on in the child, holding its parent's id.
void forgetThreadAfterFork() {
    tlsCurrentThread.id = 0;
}

void fill(CurrentThread& entry) {
    // Registered on first use: loading the library does no work of its own.
    static const bool atforkRegistered = ::pthread_atfork(nullptr, nullptr, &forgetThreadAfterFork) == 0;
    static_cast<void>(atforkRegistered);
    const std::uint32_t id = Platform::queryCurrentThreadId();
    char digits[10];
    unsigned char count = 0;
    std::uint32_t rest = id;
    do {
        digits[count++] = static_cast<char>('0' + rest % 10);
        rest /= 10;
    } while (rest != 0);
    for (unsigned char i = 0; i < count; ++i)
        entry.text[i] = digits[count - 1 - i];
    entry.length = count;
    entry.id = id;
}

} // namespace

const CurrentThread& currentThread() {
    CurrentThread& entry = tlsCurrentThread;
    if (entry.id == 0)
        fill(entry);
    return entry;
}

} // namespace Internal

ThreadID::ThreadID() : id_(Internal::currentThread().id) {}

ThreadID::ThreadID(no_such_thread) : id_(0) {}

String ThreadID::asString() const {
    std::basic_ostringstream<char, std::char_traits<char>, ZIRAllocator<char>> out;
    out.exceptions(std::ios_base::badbit); // an allocation failure reaches the caller, not a cut text
    out << id_;
    return out.str();
}

} // namespace ZIR
