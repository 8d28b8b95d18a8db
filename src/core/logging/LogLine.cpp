// LogLine and BufferedLogLine: the one statement of a log line behind ZIR_LOG.

#include <zir/core/logging/LogLine.h>

#include <zir/core/logging/LogStream.h>

#include "core/logging/LineBuffer.h"
#include "core/logging/LogStreamState.h"

namespace ZIR {
namespace Logging {

// ---- BufferedLogLine: formatted in the thread's buffer, written whole -------------------------

void BufferedLogLine::start(LogStream& stream) {
    Internal::LineBuffer* buffer = Internal::LineBuffer::acquire();
    if (buffer == nullptr) {
        // A line inside another line: written under the lock, as the four-step form writes.
        locker_.emplace(&stream);
        pOstr_ = &stream.ostr();
        return;
    }
    Internal::LogStreamState::of(stream).copyFormatTo(*buffer);
    pStream_ = &stream;
    pBuffer_ = buffer;
    pOstr_ = &buffer->stream();
}

void BufferedLogLine::finish() {
    if (pOstr_ == nullptr)
        return;
    std::ostream& line = *pOstr_;
    pOstr_ = nullptr;
    if (pBuffer_ == nullptr) {
        try {
            line << '\n';
        } catch (...) {
            // A stream whose exception mask the writer set: the line is lost, the lock released.
        }
        locker_.reset();
        return;
    }
    Internal::LineBuffer& buffer = *pBuffer_;
    pBuffer_ = nullptr;
    try {
        line << '\n';
        LogStreamLocker locker(pStream_);
        std::ostream& ostr = pStream_->ostr();
        ostr.write(buffer.data(), static_cast<std::streamsize>(buffer.size()));
        // What the line did to the format state stays, as it would have on ostr() itself.
        Internal::LogStreamState::of(*pStream_).takeFormatFrom(buffer);
    } catch (...) {
        // A stream whose exception mask the client set: the line is lost, the lock released.
        buffer.forgetFormat();
    }
    buffer.release();
}

// ---- LogLine: formatted under the lock ---------------------------------------------------------

LogLine::LogLine(const LogManager::LogIndex& log, int level) : locker_(), pOstr_(nullptr) {
    LogManager* manager = LogManager::pLogManager_;
    if (manager == nullptr || !manager->isEnabled(level, log))
        return;
    LogStream& stream = manager->getLogStream(log);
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
