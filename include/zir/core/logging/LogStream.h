#ifndef ZIR_CORE_LOGGING_LOGSTREAM_H
#define ZIR_CORE_LOGGING_LOGSTREAM_H

// LogStream: one output target of the logging subsystem, made from its target text (exact and
// case-sensitive): "cout" is the process's standard output, "debugger" the debugger's output
// channel (see DebuggerOstream), anything else a file path, opened for writing, which creates or
// truncates the file. A file that cannot be opened is not reported: every write to it fails and
// ostr() enters its bad state. File text reaches the disk when the file's buffer fills or when the
// stream is destroyed; flushing ostr() does not flush the file.
//
// Writers hold the stream's lock (LogStreamLocker) while they write to ostr() and while they change
// the indentation: the line state, the indentation table, the prefix items and the formatting state
// of ostr() are shared by every thread and every log that writes to this target. getIndent and
// setIndent do not lock. The log manager creates and owns the streams; heap parts are made with
// ZIR_NEW, and a failed allocation in the constructor releases what was made.

#include <zir/core/ZIRCoreExport.h>
#include <zir/core/memory/ZIRString.h>

#include <mutex>
#include <ostream> // ostr() is written to with the stream inserters

namespace ZIR {
namespace Logging {

class DebuggerOstream;
class LoggingInserter;
template <class Inserter> class FilteringOStream;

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
    friend class LogStreamLocker;

    DebuggerOstream* pDebuggerStream_;
    std::ostream* pTarget_;
    std::ofstream* pFileStream_;
    FilteringOStream<LoggingInserter>* pFilteringStream_;
    std::recursive_mutex mutex_;
    String name_;
    // The file's buffer, from the library allocator; null unless the target is a file.
    char* pFileBuffer_;
};

} // namespace Logging
} // namespace ZIR

#endif
