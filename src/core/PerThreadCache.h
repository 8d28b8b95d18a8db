#ifndef ZIR_SRC_CORE_PERTHREADCACHE_H
#define ZIR_SRC_CORE_PERTHREADCACHE_H

// Internal: what the path of every log line needs to know of the calling thread and the clock,
// kept per thread so that a line makes no system call for it after the first:
// - the thread's identity and its decimal text (ThreadID and the "threadid" prefix item), asked of
//   the system on the thread's first use and again in the child after fork, where only the forking
//   thread lives on, with its parent's identity;
// - the local date and time text of the current second (the "datetime" prefix item), converted
//   once per thread and second, in the time zone the environment names at that conversion.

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

// The date text of the second now (LinePrefix.h gives the form): the calling thread's cached text
// while now is the second it was made for, else a fresh conversion that replaces it. Valid until
// the thread's next call.
std::string_view dateTextAt(std::time_t now);

// dateTextAt(the current calendar time).
std::string_view currentDateText();

} // namespace Internal
} // namespace ZIR

#endif
