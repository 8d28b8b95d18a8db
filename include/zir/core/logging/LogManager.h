#ifndef ZIR_CORE_LOGGING_LOGMANAGER_H
#define ZIR_CORE_LOGGING_LOGMANAGER_H

// LogManager: the process-wide registry of the library's named logs. Exactly one instance exists
// between Core::Library::initialize() and Core::Library::terminate(); instance() fails a
// ZIR_ASSERT while there is none. The manager owns the table of logs (indexed by log number), the
// table of open output targets (logs naming the same target text share one LogStream) and the one
// re-entrant mutex that guards both. Every stream ever opened lives until the manager is
// destroyed, which closes every file target.
//
// A log named N is configured on the first query of its number, from the environment, and never
// changes afterwards during the manager's life:
//   N_LOG     the target text, verbatim: "cout", "debugger" or a file path; unset or empty disables
//             the log. Logs with the same text share one LogStream, and their prefix items add up.
//   N_PREFIX  items separated by ";", each reduced to its first word (blanks: space, tab):
//             "datetime" and "threadid" (exact case) add that prefix; others are ignored.
//   N_LEVEL   converted as atoi does, values beyond int clamped to INT_MAX / INT_MIN; unset gives
//             INT_MIN.
// Every query takes the manager's mutex once (a log's first query configures it under that lock);
// no other lock is taken while it is held. A null LogIndex::name fails a ZIR_ASSERT, so does
// getLogStream on a disabled log; a number too large for the table propagates the allocator's
// failure and configures nothing.

#include <zir/core/ZIRCoreExport.h>
#include <zir/core/memory/ZIRAllocator.h>
#include <zir/core/memory/ZIRString.h>

#include <boost/shared_ptr.hpp>

#include <functional>
#include <map>
#include <mutex>
#include <utility>
#include <vector>

namespace ZIR {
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

    struct LogStreamEntry {
        boost::shared_ptr<LogStream> stream;
        bool upToDate = false;
        int level = 0;
    };
    using LogStreamVector = std::vector<LogStreamEntry, ZIRAllocator<LogStreamEntry>>;
    using FileStreamMap = std::map<String, boost::shared_ptr<LogStream>, std::less<String>,
                                   ZIRAllocator<std::pair<const String, boost::shared_ptr<LogStream>>>>;

    LogManager();

    // The log's configured entry; the caller holds mutex_ while it uses the reference.
    const LogStreamEntry& configuredEntry(const LogIndex& log);
    void ensureLogStreamVectorUpToDate(const LogIndex& log);
    String getFileName(const String& name);
    int getLevel(const String& name);
    unsigned int getPrefixItems(const String& name);
    boost::shared_ptr<LogStream> openFile(const String& target);
    std::vector<String, ZIRAllocator<String>> splitString(String text);
    String stripWhiteSpace(const String& text);

    static LogManager* pLogManager_;

    LogStreamVector logStreams_;
    FileStreamMap fileStreams_;
    std::recursive_mutex mutex_;
};

} // namespace Logging
} // namespace ZIR

#endif
