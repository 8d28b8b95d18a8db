// LogStreamLocker: a stream's re-entrant lock, held for a scope.

#include <zir/core/logging/LogStreamLocker.h>

#include <zir/core/exceptions/Assert.h>
#include <zir/core/logging/LogStream.h>

#include "core/logging/LogStreamState.h"

#include <mutex>

namespace ZIR {
namespace Logging {

namespace {

Internal::LogStreamState& stateOf(LogStream* stream) {
    ZIR_ASSERT(stream != nullptr);
    return Internal::LogStreamState::of(*stream);
}

} // namespace

LogStreamLocker::LogStreamLocker(LogStream* stream)
    : pLogStream_(stream), lock_(stateOf(stream).lockForWriter(), std::adopt_lock) {}

LogStreamLocker::~LogStreamLocker() {
    Internal::LogStreamState::of(*pLogStream_).writerDone();
}

} // namespace Logging
} // namespace ZIR
