#include <zir/core/logging/LogStreamLocker.h>

#include <zir/core/exceptions/Assert.h>
#include <zir/core/logging/LogStream.h>

#include <ostream>

namespace ZIR {
namespace Logging {

namespace {
LogStream* checked(LogStream* stream) {
    ZIR_ASSERT(stream != nullptr);
    return stream;
}
} // namespace

LogStreamLocker::LogStreamLocker(LogStream* stream)
    : pLogStream_(checked(stream)), lock_(pLogStream_->mutex_) {}

LogStreamLocker::~LogStreamLocker() {
    try {
        pLogStream_->ostr().flush();
        pLogStream_->lineDone();
    } catch (...) {
        // A stream whose exception mask the writer set: the lock is released all the same.
    }
}

} // namespace Logging
} // namespace ZIR
