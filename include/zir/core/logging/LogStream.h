#ifndef ZIR_CORE_LOGGING_LOGSTREAM_H
#define ZIR_CORE_LOGGING_LOGSTREAM_H

// LogStream: one output target of the logging subsystem, made from its target text (exact and
// case-sensitive): "cout" is the process's standard output, "debugger" the debugger's output
// channel (see DebuggerOstream), anything else a file path, opened for writing, which creates or
// truncates the file. A file that cannot be opened holds no buffer (the log manager reports it,
// see LogManager::setDiagnosticHandler): every write to it fails and ostr() enters its bad state.
// File text goes through the library's own buffer, complete lines at a time, and no byte reaches
// the file twice; when text reaches the system, and what a refused write (a full disk) keeps, are
// on the logging page (docs/logging.md, "Targets"). Flushing ostr() does not flush the file; once
// the system takes writes again after a refusal, a client's ostr().clear() resumes.
//
// Writers hold the stream's lock (LogStreamLocker) while they write to ostr() and while they change
// the indentation: the line state, the indentation table, the prefix items and the formatting state
// of ostr() are shared by every thread and every log that writes to this target. getIndent and
// setIndent do not lock; setIndent of a thread that has no entry yet on this target makes one,
// an allocation under the lock the caller holds (FunctionLogger makes its entry before it locks,
// which is under no lock unless it starts inside a locker's scope).
// Numbers on ostr() go through the library's number facet (the standard facet's characters) when
// the program's global locale is the classic one. The log manager creates and owns the streams;
// heap parts are made with ZIR_NEW, and a failed allocation in the constructor releases what was
// made.

#include <zir/core/ZIRCoreExport.h>
#include <zir/core/memory/ZIRString.h>

#include <mutex>
#include <ostream> // ostr() is written to with the stream inserters

namespace ZIR {
class ThreadID;

namespace Logging {

class DebuggerOstream;
class LoggingInserter;
template <class Inserter> class FilteringOStream;
} // namespace Logging

namespace Internal {
class LogFile;
struct LogStreamState;
} // namespace Internal

namespace Logging {

class ZIR_CORE_EXPORT LogStream {
public:
    explicit LogStream(const String& name);
    // Releases the debugger stream, the file stream (writing out its buffer and closing the file)
    // and the filtering stream, in that order.
    ~LogStream();

    LogStream(const LogStream&) = delete;
    LogStream& operator=(const LogStream&) = delete;

    // The filtering stream that all log text is written to.
    std::ostream& ostr();

    // The calling thread's indentation on this target (0 until set).
    int getIndent() const;
    void setIndent(int indent);
    // Adds prefix items (LoggingInserter::kDateTime, kThreadId); items are never removed.
    void setPrefixItems(unsigned int items);

private:
    // The other logging units (the log manager, the locker, the tracer, fork handling) reach the
    // stream through its state's operations (Internal::LogStreamState), which call these.
    friend struct Internal::LogStreamState;

    // A file target opened without truncation: the log manager empties the file when it publishes
    // the stream (a stream built for a target that another thread publishes first is released
    // without touching the file).
    LogStream(const String& name, bool truncate);

    // Sets the prefix items and the per-line flush to exactly these (the log manager, for a target
    // whose logs changed, under its mutex).
    void useOptions(unsigned int items, bool flushEachLine);
    // Makes the calling thread's indentation entry, if it has none, without holding the lock while
    // it allocates; FunctionLogger has it called before it takes the lock.
    void prepareThread();
    // What a locker does before it releases the lock: for a stream whose logs ask for it, the
    // complete lines go to the system.
    void lineDone();
    // Hands what is buffered to the system: a file's complete lines, or with everything all its
    // buffer; standard output's buffer; nothing for the debugger.
    void writeOut(bool everything);
    // In a child after fork: the child's thread takes over the forking thread's indentation and
    // keeps a line it was writing (its copy of the forking thread's line), and nothing else of the
    // parent's pending text; a stream whose lock another thread of the parent held (not taken)
    // starts afresh.
    void continueAfterFork(bool taken, const ThreadID& forkingThread, const ThreadID& childThread);

    DebuggerOstream* pDebuggerStream_;
    std::ostream* pTarget_;
    // The file when the target is a file; else null.
    Internal::LogFile* pFile_;
    FilteringOStream<LoggingInserter>* pFilteringStream_;
    std::recursive_mutex mutex_;
    String name_;
    // What the stream keeps besides (see LogStreamState.h).
    Internal::LogStreamState* pState_;
};

} // namespace Logging
} // namespace ZIR

#endif
