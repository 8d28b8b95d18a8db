// LogStreamState: what a LogStream keeps besides its target and its filtering stream.
#ifndef ZIR_SRC_CORE_LOGGING_LOGSTREAMSTATE_H
#define ZIR_SRC_CORE_LOGGING_LOGSTREAMSTATE_H

#include <atomic>
#include <cstdint>

namespace ZIR {
namespace Logging {
class LogStream;
} // namespace Logging

namespace Internal {

struct LogStreamState {
    // Unique for the life of the process (never reused): the per-thread caches key on it.
    std::uint64_t serial = 0;
    // Set when one of the logs on this target asks for every line to reach the system (N_FLUSH);
    // set under the log manager's lock while writers read it under the stream's.
    std::atomic<bool> flushEachLine{false};
    // The stream this belongs to, and the next stream the log manager published before it (the
    // list that fork() handling walks; written before the stream is published, then never).
    Logging::LogStream* owner = nullptr;
    LogStreamState* next = nullptr;
    // The thread whose LogStreamLockers hold the stream's lock (0: none) and how many of them are
    // open: written by that thread alone, while it holds the lock; fork() handling reads them to
    // tell the streams the forking thread holds itself.
    std::atomic<std::uint32_t> holder{0};
    unsigned holds = 0;
    // fork() handling's record from before the fork to after it (written and read by the forking
    // thread alone): the forking thread's open lockers, and whether the handler took the lock.
    unsigned holdsAtFork = 0;
    bool takenAtFork = false;
};

} // namespace Internal
} // namespace ZIR

#endif
