// LogStreamState: what a LogStream keeps besides its target and its filtering stream, and the
// operations the other logging units make on a stream (the log manager, LogStreamLocker,
// FunctionLogger, fork handling). They call these instead of reaching into the stream, whose one
// friend this is; the operations are defined with the stream, in LogStream.cpp.
#ifndef ZIR_SRC_CORE_LOGGING_LOGSTREAMSTATE_H
#define ZIR_SRC_CORE_LOGGING_LOGSTREAMSTATE_H

#include <zir/core/memory/ZIRString.h>

#include "core/logging/LineBuffer.h"

#include <atomic>
#include <cstdint>
#include <mutex>

namespace ZIR {
class ThreadID;

namespace Logging {
class LogStream;
} // namespace Logging

namespace Internal {

struct LogStreamState {
    static LogStreamState& of(Logging::LogStream& stream);

    // ---- the log manager ------------------------------------------------------------------------

    // A stream for a target text whose file is opened without truncation: publish() empties it (a
    // stream built for a target that another thread publishes first is released untouched).
    static Logging::LogStream* makeUnpublished(const String& target);
    // Under the manager's mutex: empties the file and links the stream in front of next, the head
    // of the published list.
    void publish(LogStreamState* nextStream);
    // Under the manager's mutex: every line of the stream goes to the system as its locker releases
    // it (N_FLUSH).
    void flushEveryLine();
    // Under the manager's mutex: the prefix items and the per-line flush become exactly these (the
    // logs on the target changed).
    void useOptions(unsigned int items, bool flush) const;
    // Whether the stream's target is a file that could not be opened.
    bool cannotBeOpened() const;

    // ---- writers --------------------------------------------------------------------------------

    // Takes the stream's lock for a LogStreamLocker and notes the calling thread as its holder; the
    // locker adopts the mutex returned.
    std::recursive_mutex& lockForWriter();
    // What a locker does before its lock is released: the line goes out as the log asks (flushing
    // ostr(), and with N_FLUSH the file's complete lines), and the thread's note is taken back.
    // Never throws.
    void writerDone();
    // Makes the calling thread's indentation entry, if it has none, without holding the lock while
    // it allocates (FunctionLogger, before it takes the lock).
    void prepareThread() const;
    // For a ZIR_LOG line about to be formatted in buffer: when buffer does not hold the stream's
    // format state of the current generation, copies it (flags, precision, width, fill, locale)
    // under the stream's lock, which allocates nothing.
    void copyFormatTo(LineBuffer& buffer);
    // Under the stream's lock (a writer's), after a ZIR_LOG line formatted in buffer was written to
    // ostr(): the state the line left goes back to ostr(), and buffer holds it.
    void takeFormatFrom(LineBuffer& buffer);

    // ---- fork handling (ForkHandling.h) ---------------------------------------------------------

    // The stream's lock, taken and released by the forking thread alone: take() marks the stream as
    // taken by thread (the caller's identity), release() releases it when that thread's take()
    // holds it, and says whether it did.
    void take(std::uint32_t thread);
    bool tryTake(std::uint32_t thread);
    bool release(std::uint32_t thread);
    // True when thread's lockers hold the stream, or its take() does (thread is the caller).
    bool heldBy(std::uint32_t thread) const;
    bool takenBy(std::uint32_t thread) const;
    // Before the fork, on a stream the forking thread took: hands a file's complete lines to the
    // system (a line being written stays) and standard output's buffer to it; never throws.
    void writeOutLines() const;
    // In the child after fork, whose only thread (childThread, id childId) was the parent's
    // forkingThread (id forkingId): the stream gets a fresh lock, held as often as that thread's
    // lockers held the old one, and continues as LogStream::continueAfterFork says.
    void continueInChild(const ThreadID& forkingThread, std::uint32_t forkingId, const ThreadID& childThread,
                         std::uint32_t childId);

    // Unique for the life of the process (never reused): the per-thread caches key on it.
    std::uint64_t serial = 0;
    // Set when one of the logs on this target asks for every line to reach the system (N_FLUSH);
    // set under the log manager's lock while writers read it under the stream's.
    std::atomic<bool> flushEachLine{false};
    // The stream this belongs to, and the next stream the log manager published before it (the
    // list that fork handling walks; written before the stream is published, then never).
    Logging::LogStream* owner = nullptr;
    LogStreamState* next = nullptr;
    // The thread whose LogStreamLockers hold the stream's lock (0: none) and how many of them are
    // open: written by that thread alone, while it holds the lock; fork handling reads them to
    // tell the streams the forking thread holds itself.
    std::atomic<std::uint32_t> holder{0};
    unsigned holds = 0;
    // The thread whose fork handler holds the lock (0: none): written by that thread alone, while
    // it holds the lock, so each fork finds its own streams, whatever other forks do at the time.
    std::atomic<std::uint32_t> forkTaker{0};
    // The format state of ostr() as the last writer left it, and its generation, raised whenever
    // that state or the locale of ostr() changes: both written under the stream's lock, the
    // generation read without it by the ZIR_LOG lines, which copy the state only when it moved.
    FormatState format{};
    std::atomic<std::uint64_t> formatGeneration{1};

private:
    // Under the stream's lock: notes a change of ostr()'s format state.
    void noteFormat();
};

} // namespace Internal
} // namespace ZIR

#endif
