#ifndef ZIR_CORE_LOGGING_LOGMANAGER_H
#define ZIR_CORE_LOGGING_LOGMANAGER_H

// LogManager: the process-wide registry of the library's named logs. Exactly one instance exists
// between Core::Library::initialize() and Core::Library::terminate(); instance() fails a
// ZIR_ASSERT while there is none. Every stream it opens lives until it is destroyed, which closes
// the files. A log named N is configured on the first query of its number, from the environment,
// and never changes afterwards while the manager lives:
//   N_LOG     the target, verbatim: "cout", "debugger" or a file path; unset or empty: log off
//   N_PREFIX  ";"-separated items, each cut to its first word: "datetime", "datetimems", "threadid"
//             (exact case); other items are ignored
//   N_FLUSH   anything but "" or "0": each line reaches the system before its lock is released
//   N_LEVEL   converted as atoi does, clamped to the range of int; unset: INT_MIN
// Logs naming the same target text share one LogStream: their prefix items add up, and an
// N_FLUSH of one flushes the lines of all.
//
// Queries of a configured log take no lock, and no allocation hook is called under a lock of the
// manager, so a hook may query and write logs; a query of a log from inside the same thread's first
// query of it, or nested inside eight first queries, answers as for a disabled log (isEnabled
// false, getLogStream fails its assertion). A null LogIndex::name fails a ZIR_ASSERT, so does
// getLogStream on a disabled log; a number too large for the table propagates the allocator's
// failure and configures nothing. fork() may come from any thread at any moment (inside a line too,
// from several threads at once): the child can log at once, no text buffered before the fork is
// written twice, and a line the fork cuts is ended whole by each process. A fork from inside a
// locker's scope does not wait for the streams other threads hold, which start afresh in the child.
// A child that calls exec has nothing to do: log files close on exec.

#include <zir/core/ZIRCoreExport.h>
#include <zir/core/memory/ZIRAllocator.h>
#include <zir/core/memory/ZIRString.h>

#include <boost/shared_ptr.hpp>

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <utility>
#include <vector>

namespace ZIR {
namespace Internal {
struct ForkHandling;
struct LogStreamState;
} // namespace Internal

namespace Logging {

class LogStream;

class ZIR_CORE_EXPORT LogManager {
public:
    // The handle naming a log: a small number chosen by the client, and the log's name, from which
    // the environment variables are formed (name + "_LOG", "_LEVEL", "_PREFIX"). The number alone
    // identifies the log; the name must be a NUL-terminated text.
    struct LogIndex {
        unsigned int index;
        const char* name;
    };

    static void initialize();
    static void terminate();
    static LogManager& instance();

    ~LogManager();
    LogManager(const LogManager&) = delete;
    LogManager& operator=(const LogManager&) = delete;

    // True when the log has a stream and level <= the log's level (signed comparison).
    bool isEnabled(int level, const LogIndex& log);
    // True when the log has a stream, whatever its level.
    bool isEnabled(const LogIndex& log);
    // The log's stream, valid until the manager is destroyed. Only for an enabled log.
    LogStream& getLogStream(const LogIndex& log);

private:
    friend class FunctionLogger;
    friend struct Internal::ForkHandling;

    // One log number. state is 0 until the log is configured; then it holds kConfigured, kEnabled
    // for a log with a stream, and the level in its low 32 bits. stream is written before state is
    // published (release) and never again.
    struct LogStreamEntry {
        std::atomic<std::uint64_t> state;
        LogStream* stream;
    };
    static constexpr std::uint64_t kConfigured = std::uint64_t{1} << 32;
    static constexpr std::uint64_t kEnabled = std::uint64_t{1} << 33;
    static constexpr unsigned kSegments = 29;

    using FileStreamMap = std::map<String, boost::shared_ptr<LogStream>, std::less<String>,
                                   ZIRAllocator<std::pair<const String, boost::shared_ptr<LogStream>>>>;

    LogManager();

    // The entry's state, or 0 when its segment does not exist yet. (Inline, defined with the
    // queries: the queries' fast path calls no function.)
    inline std::uint64_t stateOf(unsigned index) const;
    // The log's configured state: stateOf, or firstQuery while the entry is not configured.
    inline std::uint64_t queryState(const LogIndex& log);
    // The log's entry, its segment made if needed; may throw what the allocator throws.
    LogStreamEntry& entryOf(unsigned index);
    // The entry's state after configuring the log (see ensureLogStreamVectorUpToDate): the queries'
    // path for an entry that is not configured yet.
    std::uint64_t firstQuery(const LogIndex& log);
    // Configures the log if it is not yet: builds its configuration outside the mutex and publishes
    // it under the mutex. A query from inside the thread's own first query of the number returns
    // with the entry unconfigured.
    void ensureLogStreamVectorUpToDate(const LogIndex& log);
    // Under mutex_: fills the entry and publishes it, unless another thread did.
    void publish(LogStreamEntry& entry, LogStream* stream, unsigned int prefixItems, bool flush, int level);
    String getFileName(const String& name);
    int getLevel(const String& name);
    unsigned int getPrefixItems(const String& name);
    bool getFlush(const String& name);
    // The shared stream for a target text, created on first request: looked up under the mutex,
    // built without it, entered under it (a stream another thread entered first stands, and the
    // spare is released after the mutex).
    boost::shared_ptr<LogStream> openFile(const String& target);
    std::vector<String, ZIRAllocator<String>> splitString(String text);
    String stripWhiteSpace(const String& text);

    static LogManager* pLogManager_;

    std::atomic<LogStreamEntry*> segments_[kSegments];
    FileStreamMap fileStreams_;
    std::recursive_mutex mutex_;
    // The published streams, the last first (their states link them): written under mutex_, read
    // without it by the fork handlers.
    std::atomic<Internal::LogStreamState*> published_;
};

} // namespace Logging
} // namespace ZIR

#endif
