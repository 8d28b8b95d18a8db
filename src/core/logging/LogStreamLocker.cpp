// LogStreamLocker: a stream's re-entrant lock, held for a scope.

#include <zir/core/logging/LogStreamLocker.h>

#include <zir/core/exceptions/Assert.h>
#include <zir/core/logging/LogStream.h>

#include "core/CurrentThread.h"
#include "core/logging/LogStreamState.h"
#include "core/platform/Platform.h"

#include <ostream>

namespace ZIR {
namespace Logging {

namespace {

LogStream* checked(LogStream* stream) {
    ZIR_ASSERT(stream != nullptr);
    return stream;
}

// A writer holds the lock for a fraction of a microsecond: one that finds it taken tries again for
// a microsecond or two (a few lines of other writers) before it sleeps, which saves the sleep and
// the wake-up of both threads.
std::recursive_mutex& acquired(std::recursive_mutex& mutex) {
    constexpr int kTries = 32;
    for (int i = 0; i < kTries; ++i) {
        if (mutex.try_lock())
            return mutex;
        Internal::Platform::cpuRelax();
        Internal::Platform::cpuRelax();
    }
    mutex.lock();
    return mutex;
}

} // namespace

LogStreamLocker::LogStreamLocker(LogStream* stream)
    : pLogStream_(checked(stream)), lock_(acquired(pLogStream_->mutex_), std::adopt_lock) {
    Internal::LogStreamState& state = *pLogStream_->pState_;
    if (state.holds++ == 0)
        state.holder.store(Internal::currentThread().id, std::memory_order_relaxed);
}

LogStreamLocker::~LogStreamLocker() {
    try {
        pLogStream_->ostr().flush();
        pLogStream_->lineDone();
    } catch (...) {
        // A stream whose exception mask the writer set: the lock is released all the same.
    }
    Internal::LogStreamState& state = *pLogStream_->pState_;
    if (--state.holds == 0)
        state.holder.store(0, std::memory_order_relaxed);
}

} // namespace Logging
} // namespace ZIR
