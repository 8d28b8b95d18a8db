#ifndef ZIR_CORE_LOGGING_LOGLINE_H
#define ZIR_CORE_LOGGING_LOGLINE_H

// ZIR_LOG(log, level) << ...; writes one line to a log in one statement:
//
//     ZIR_LOG(kLog, 2) << "tile " << x << ", " << y;
//
// It asks LogManager::instance().isEnabled(level, log); only when that is true does it take the
// log's stream and its lock, evaluate and write what is inserted, end the line with "\n" and
// release the lock (a LogStreamLocker's release: with N_FLUSH the line then reaches the system).
// When the log is off none of the inserted expressions is evaluated. log and level are each
// evaluated once; log is a LogManager::LogIndex (pass a named one: a braced list with a comma
// would split the macro's arguments). The statement is safe in an unbraced if/else, introduces no
// name of its own into the surrounding code, and never throws from the end of the line: a line
// that cannot be ended is lost. Do not end the line yourself ("\n" or std::endl): that makes an
// empty line after it.
//
// The inserted expressions are evaluated while the stream's lock is held, as in the four-step
// form (isEnabled, getLogStream, LogStreamLocker, the line): the first query of another log made
// from one of them runs under that lock.
//
// Without a log manager, ZIR_LOG throws InternalException (LogManager::instance()).

#include <zir/core/ZIRCoreExport.h>
#include <zir/core/logging/LogManager.h>
#include <zir/core/logging/LogStreamLocker.h>

#include <optional>
#include <ostream>

namespace ZIR {
namespace Logging {

// The line of a ZIR_LOG: holds the stream's lock from construction when the log is enabled for the
// level (then it converts to true) until finish(), which ends the line with "\n", releases the
// lock and makes it convert to false; the destructor finishes a line that is not finished.
class ZIR_CORE_EXPORT LogLine {
public:
    LogLine(const LogManager::LogIndex& log, int level);
    ~LogLine();

    LogLine(const LogLine&) = delete;
    LogLine& operator=(const LogLine&) = delete;

    explicit operator bool() const { return pOstr_ != nullptr; }
    // The stream's ostr(); only for a line that converts to true.
    std::ostream& stream() { return *pOstr_; }
    // Ends the line and releases the lock; never throws (a line that cannot be ended is lost).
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
    for (::ZIR::Logging::LogLine line{(log), (level)}; line; line.finish())                                  \
    line.stream()
#define ZIR_LOG(log, level) ZIR_LOG_WITH_(ZIR_LOG_NAME_(__COUNTER__), log, level)

#endif
