#ifndef ZIR_CORE_LOGGING_LOGMANAGER_H
#define ZIR_CORE_LOGGING_LOGMANAGER_H

// LogManager: the process-wide registry of the library's named logs. Exactly one instance exists
// between Core::Library::initialize() and Core::Library::terminate(); instance() fails a
// ZIR_ASSERT while there is none. Every stream it opens lives until it is destroyed, which closes
// the files. A log named N is configured by the host (configure, setLevel) or, on the first query
// of its number, from the environment, which it never reads again while the manager lives:
//   N_LOG     the target, verbatim: "cout", "debugger" or a file path; unset or empty: log off
//   N_PREFIX  ";"-separated items, each cut to its first word: "datetime", "datetimems", "threadid"
//             (exact case); other items are ignored
//   N_FLUSH   anything but "" or "0": each line reaches the system before its lock is released
//   N_LEVEL   converted as atoi does, clamped to the range of int; unset: INT_MIN
// Logs naming the same target text share one LogStream: their prefix items add up, and an
// N_FLUSH of one flushes the lines of all.
//
// Queries of a configured log take no lock and call nothing: instance() and isEnabled are inline
// reads of what the manager published. No allocation hook, and no diagnostic handler, is called
// under a lock of the manager, so a hook may query and write logs; a query of a log from inside
// the same thread's first query of it, or nested inside eight first queries, answers as for a
// disabled log (isEnabled false, getLogStream fails its assertion). A null LogIndex::name fails a
// ZIR_ASSERT, so does getLogStream on a disabled log; a number too large for the table propagates
// the allocator's failure and configures nothing. fork() may come from any thread at any moment
// (inside a line too, from several threads at once): the child can log at once, no text buffered
// before the fork is written twice, and a line the fork cuts is ended whole by each process. A
// fork from inside a locker's scope does not wait for the streams other threads hold, which start
// afresh in the child. A child that calls exec has nothing to do: log files close on exec.
//
// Misconfiguration is reported to the diagnostic handler, once per log and cause: an unknown
// prefix item, a level that is not a number, a target that cannot be opened (the log stays
// enabled, its text is lost), and a second name for a log number already named (the number alone
// names the log: the second name shares the first one's configuration). The default handler
// writes one line to standard error, beginning with "ZIR Core:".

#include <zir/core/ZIRCoreExport.h>
#include <zir/core/detail/LogTable.h>
#include <zir/core/logging/LogSettings.h>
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
    // the environment variables are formed (name + "_LOG", "_PREFIX", "_FLUSH", "_LEVEL"). The
    // number alone identifies the log; the name must be a NUL-terminated text.
    struct LogIndex {
        unsigned int index;
        const char* name;
    };

    static void initialize();
    static void terminate();
    // The instance; fails a ZIR_ASSERT while there is none.
    ZIR_CORE_EXPORT_INLINE static LogManager& instance() {
        LogManager* manager = pLogManager_;
        if (manager == nullptr)
            missingInstance();
        return *manager;
    }

    ~LogManager();
    LogManager(const LogManager&) = delete;
    LogManager& operator=(const LogManager&) = delete;

    // True when the log has a stream and level <= the log's level (signed comparison).
    ZIR_CORE_EXPORT_INLINE bool isEnabled(int level, const LogIndex& log) {
        const std::uint64_t state = queryState(log);
        return (state & kEnabled) != 0 &&
               level <= static_cast<std::int32_t>(static_cast<std::uint32_t>(state));
    }
    // True when the log has a stream, whatever its level.
    ZIR_CORE_EXPORT_INLINE bool isEnabled(const LogIndex& log) { return (queryState(log) & kEnabled) != 0; }
    // The log's stream, valid until the manager is destroyed. Only for an enabled log (or one that
    // configure turned off: the stream it had, so that a writer whose isEnabled came just before
    // the change writes its line there).
    LogStream& getLogStream(const LogIndex& log);

    // Configures the log from code, before or after its first query, replacing its whole
    // configuration at once; from then on the log reads no environment variable (the logs the host
    // does not configure keep theirs). Targets are shared as the environment shares them, and a
    // stream the log leaves stays open until the manager is destroyed (a writer may hold it): each
    // line goes whole to the old target or the new one. The prefix items and the per-line flush of
    // a target are those of the enabled logs on it. Reports an unknown prefix item and a target
    // that cannot be opened as the environment's are reported. Any thread, while others log; may
    // throw what the allocator throws, and then changes nothing.
    void configure(const LogIndex& log, const LogSettings& settings);
    // Changes the log's level at once: a query sees the old level or the new one. A log not
    // configured yet is configured first (from the environment, unless the host configured it);
    // inside the thread's own first query of the log the level is not changed. Any thread, while
    // others log.
    void setLevel(const LogIndex& log, int level);

    // The function that receives the text of each report of misconfiguration (one line, without
    // its "\n"), from the thread whose query or configuration found it, under no lock of the
    // library; null: nothing is reported. Any thread, any time, with or without a manager; the
    // default writes "ZIR Core: " and the text to standard error.
    static void setDiagnosticHandler(void (*handler)(const char* text));

private:
    friend class BufferedLogLine;
    friend class FunctionLogger;
    friend class LogLine;
    friend struct Internal::ForkHandling;

    // One log number. state is 0 until the log is configured; then it holds kConfigured, kEnabled
    // for a log with a stream, and the level in its low 32 bits. name is the name the log was
    // configured with and alias the last other pointer to a name the queries found for it (the
    // same text at another address, or a second name, reported); both are written before state
    // is published (release), stream too, which is never null again once it is set (a log that
    // is configured off keeps its last stream). reported holds the causes of misconfiguration
    // already reported for the log; items and flush what the log asks of its stream (under mutex_).
    struct LogStreamEntry {
        std::atomic<std::uint64_t> state;
        std::atomic<LogStream*> stream;
        std::atomic<const char*> name;
        std::atomic<const char*> alias;
        std::atomic<unsigned> reported;
        unsigned items;
        bool flush;
    };
    static constexpr std::uint64_t kConfigured = std::uint64_t{1} << 32;
    static constexpr std::uint64_t kEnabled = std::uint64_t{1} << 33;
    static constexpr unsigned kSegments = detail::kLogTableSegments;

    using FileStreamMap = std::map<String, boost::shared_ptr<LogStream>, std::less<String>,
                                   ZIRAllocator<std::pair<const String, boost::shared_ptr<LogStream>>>>;

    LogManager();

    [[noreturn]] static void missingInstance();
    // The entry's state, or 0 when its segment does not exist yet.
    std::uint64_t stateOf(unsigned index) const {
        const detail::LogTableSlot slot = detail::logTableSlot(index);
        const LogStreamEntry* segment = segments_[slot.segment].load(std::memory_order_acquire);
        return segment != nullptr ? segment[slot.offset].state.load(std::memory_order_acquire) : 0;
    }
    // The log's configured state: read inline when the entry is configured under this name
    // pointer, else firstQuery's answer.
    std::uint64_t queryState(const LogIndex& log) {
        const detail::LogTableSlot slot = detail::logTableSlot(log.index);
        const LogStreamEntry* segment = segments_[slot.segment].load(std::memory_order_acquire);
        if (segment != nullptr) {
            const LogStreamEntry& entry = segment[slot.offset];
            const std::uint64_t state = entry.state.load(std::memory_order_acquire);
            if ((state & kConfigured) != 0 && (entry.name.load(std::memory_order_relaxed) == log.name ||
                                               entry.alias.load(std::memory_order_relaxed) == log.name))
                return state;
        }
        return firstQuery(log);
    }
    // The log's entry, its segment made if needed; may throw what the allocator throws.
    LogStreamEntry& entryOf(unsigned index);
    // The queries' path for an entry that is not configured yet or was found under another name
    // pointer: configures the log (see ensureLogStreamVectorUpToDate), compares the names, and
    // returns the entry's state.
    std::uint64_t firstQuery(const LogIndex& log);
    // Configures the log if it is not yet: builds its configuration outside the mutex and publishes
    // it under the mutex. A query from inside the thread's own first query of the number returns
    // with the entry unconfigured.
    void ensureLogStreamVectorUpToDate(const LogIndex& log);
    // Under mutex_: fills the entry and publishes it, unless another thread did (the caller has
    // set its names); true when it did.
    bool publish(LogStreamEntry& entry, LogStream* stream, unsigned int prefixItems, bool flush, int level);
    String getFileName(const String& name);
    int getLevel(const String& name);
    unsigned int getPrefixItems(const String& name);
    bool getFlush(const String& name);
    // Under mutex_: gives the stream the prefix items and the flush of the enabled logs on it.
    void refreshStreamOptions(LogStream* stream);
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
