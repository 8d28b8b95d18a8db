// The per-thread caches of the log line path: thread identity, date text, stream and query marks.
#ifndef ZIR_SRC_CORE_PERTHREADCACHE_H
#define ZIR_SRC_CORE_PERTHREADCACHE_H

// Internal: what the path of every log line needs to know of the calling thread and the clock,
// kept per thread so that a line makes no system call for it after the first:
// - the thread's identity and its decimal text (ThreadID and the "threadid" prefix item), asked of
//   the system on the thread's first use and again in the child after fork, where only the forking
//   thread lives on, with its parent's identity;
// - the local date and time text of the current second (the "datetime" prefix item), converted
//   once per thread and second, in the time zone the environment names at that conversion, and
//   with the milliseconds of the moment (the "datetimems" item);
// - the log streams in which the thread has made its indentation entry (by the streams' serial
//   numbers, which are never reused), so that a writer knows without the stream's lock that its
//   entry exists; forgotten in the child after fork, where the thread has a new identity;
// - the log numbers whose first query the thread is making, so that a query of the same number
//   from inside it (from an allocation hook the first query calls) is told apart.

#include "core/platform/Platform.h"

#include <cstdint>
#include <ctime>
#include <string_view>

namespace ZIR {
namespace Internal {

struct CurrentThread {
    std::uint32_t id;     // 0 until the thread's first use
    unsigned char length; // of digits
    char digits[10];      // id in decimal, not NUL-terminated

    std::string_view text() const { return std::string_view(digits, length); }
};

// The calling thread's entry, filled on first use.
const CurrentThread& currentThread();

// Registers the handler that makes the child's thread after fork ask the system for its identity
// again (and forget its noted indentation entries); once per process, the first call. Done on a
// thread's first use of the cache, and by the log manager's fork handling before it registers its
// own, so that its handlers, which use the thread's identity, run after this one in the child
// and never register a handler from inside one.
void registerThreadForkHandler();

// The date text of the second now (LinePrefix.h gives the form): the calling thread's cached text
// while now is the second it was made for, else a fresh conversion that replaces it. Valid until
// the thread's next call.
std::string_view dateTextAt(std::time_t now);

// dateTextAt(the current calendar time).
std::string_view currentDateText();

// The date text of now.seconds with ".mmm" for now.milliseconds (the "datetimems" item), from the
// same per-second cache. Valid until the thread's next call of either.
std::string_view dateTextMsAt(const Internal::Platform::CalendarTimeMs& now);

// dateTextMsAt(the current calendar time, to the millisecond).
std::string_view currentDateTextMs();

// Whether the calling thread has noted its indentation entry in the stream with this serial
// number. It notes the last few streams it used; an older one may be forgotten (then the caller
// looks in the stream's table again).
bool knowsIndentEntry(std::uint64_t streamSerial);
void noteIndentEntry(std::uint64_t streamSerial);

// Marks a first query of log number index on the calling thread for the scope of the object.
// entered() is false when the thread is making a first query of that number already (the scope
// is then inside it), or when it is making kDepth first queries at once: then nothing is marked.
class FirstQueryScope {
public:
    static constexpr unsigned kDepth = 8;

    explicit FirstQueryScope(unsigned index);
    ~FirstQueryScope();
    FirstQueryScope(const FirstQueryScope&) = delete;
    FirstQueryScope& operator=(const FirstQueryScope&) = delete;

    bool entered() const { return entered_; }

private:
    bool entered_;
};

} // namespace Internal
} // namespace ZIR

#endif
