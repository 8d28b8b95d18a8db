#ifndef ZIR_CORE_LOGGING_LOGLINE_H
#define ZIR_CORE_LOGGING_LOGLINE_H

// ZIR_LOG(log, level) << ...; writes one line to a log in one statement:
//
//     ZIR_LOG(kLog, 2) << "tile " << x << ", " << y;
//
// It asks whether the log is enabled for the level, inline (a configured log that is off costs a
// few loads and no call); without a log manager the log is off. Only for an enabled log are the
// inserted expressions evaluated: into the calling thread's line buffer, which starts with the
// format state of the log's ostr() (flags, precision, width, fill and locale, as ostr() has them
// when the line starts), so the text is what ostr() itself would make. Then the line, ended with
// "\n", is appended to the stream whole under its lock (with its prefix and indentation, as for
// any line), the state the line leaves goes back to ostr(), and the lock is released as a
// LogStreamLocker releases it (with N_FLUSH the line then reaches the system). log and level are
// each evaluated once; log is a LogManager::LogIndex (pass a named one: a braced list with a comma
// would split the macro's arguments). The statement is safe in an unbraced if/else, introduces no
// name of its own into the surrounding code, and never throws from the end of the line: a line
// that cannot be written is lost, and an exception of an inserted expression passes on with the
// line written as far as it got. Do not end the line yourself ("\n" or std::endl): that makes an
// empty line after it.
//
// No lock is held while the inserted expressions run: a line that one of them writes (to any log)
// is written before this one. A ZIR_LOG inside such an expression has no buffer of its own: it
// writes under the stream's lock as the four-step form does. The buffer's block comes from the
// allocation hooks, outside every lock, and is kept for the thread's next lines until the thread
// ends (the thread that calls terminate(): until then).

#include <zir/core/ZIRCoreExport.h>
#include <zir/core/logging/LogManager.h>
#include <zir/core/logging/LogStreamLocker.h>

#include <optional>
#include <ostream>

namespace ZIR {
namespace Internal {
class LineBuffer;
} // namespace Internal

namespace Logging {

// The line of a ZIR_LOG: converts to true when the log is enabled for the level, until finish(),
// which writes the line and makes it convert to false; the destructor finishes a line that is not
// finished.
class ZIR_CORE_EXPORT BufferedLogLine {
public:
    BufferedLogLine(const LogManager::LogIndex& log, int level)
        : pStream_(nullptr), pBuffer_(nullptr), pOstr_(nullptr), locker_() {
        LogManager* manager = LogManager::pLogManager_;
        if (manager != nullptr && manager->isEnabled(level, log))
            start(manager->getLogStream(log));
    }
    ~BufferedLogLine() {
        if (pOstr_ != nullptr)
            finish();
    }

    BufferedLogLine(const BufferedLogLine&) = delete;
    BufferedLogLine& operator=(const BufferedLogLine&) = delete;

    explicit operator bool() const { return pOstr_ != nullptr; }
    // Where the line's text is inserted; only for a line that converts to true.
    std::ostream& stream() { return *pOstr_; }
    // Ends the line and writes it; never throws (a line that cannot be written is lost).
    void finish();

private:
    void start(LogStream& stream);

    LogStream* pStream_;
    Internal::LineBuffer* pBuffer_; // null for a line written under the lock (inside another line)
    std::ostream* pOstr_;
    std::optional<LogStreamLocker> locker_;
};

// The line of the ZIR_LOG of earlier versions, which held the stream's lock from construction to
// finish() and formatted into ostr() itself; kept for the programs built with it. Without a log
// manager it converts to false.
class ZIR_CORE_EXPORT LogLine {
public:
    LogLine(const LogManager::LogIndex& log, int level);
    ~LogLine();

    LogLine(const LogLine&) = delete;
    LogLine& operator=(const LogLine&) = delete;

    explicit operator bool() const { return pOstr_ != nullptr; }
    std::ostream& stream() { return *pOstr_; }
    void finish();

private:
    std::optional<LogStreamLocker> locker_;
    std::ostream* pOstr_;
};

} // namespace Logging
} // namespace ZIR

#define ZIR_LOG_CONCAT_(a, b) a##b
#define ZIR_LOG_NAME_(n) ZIR_LOG_CONCAT_(zirLogLine, n)
// A for statement of one round: it has no else of its own, so an if of the caller's around it,
// braced or not, with an else or without, reads as it would with any other statement, and no
// compiler warns about a dangling else.
#define ZIR_LOG_WITH_(line, log, level)                                                                      \
    for (::ZIR::Logging::BufferedLogLine line{(log), (level)}; line; line.finish())                          \
    line.stream()
#define ZIR_LOG(log, level) ZIR_LOG_WITH_(ZIR_LOG_NAME_(__COUNTER__), log, level)

#endif
