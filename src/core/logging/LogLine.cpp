// LogLine: the one statement of a log line behind ZIR_LOG.

#include <zir/core/logging/LogLine.h>

#include <zir/core/logging/LogStream.h>

namespace ZIR {
namespace Logging {

LogLine::LogLine(const LogManager::LogIndex& log, int level) : locker_(), pOstr_(nullptr) {
    LogManager& manager = LogManager::instance();
    if (!manager.isEnabled(level, log))
        return;
    LogStream& stream = manager.getLogStream(log);
    locker_.emplace(&stream);
    pOstr_ = &stream.ostr();
}

LogLine::~LogLine() {
    finish();
}

void LogLine::finish() {
    if (pOstr_ == nullptr)
        return;
    try {
        *pOstr_ << '\n';
    } catch (...) {
        // A stream whose exception mask the writer set: the line is lost, the lock released.
    }
    pOstr_ = nullptr;
    locker_.reset();
}

} // namespace Logging
} // namespace ZIR
