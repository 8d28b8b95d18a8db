// FunctionLogger: the enter and exit lines of a traced scope, and the indentation between them.

#include <zir/core/logging/FunctionLogger.h>

#include <zir/core/exceptions/Assert.h>
#include <zir/core/logging/LogStream.h>
#include <zir/core/logging/LogStreamLocker.h>

#include "core/logging/LogStreamState.h"

#include <climits>
#include <ostream>

namespace ZIR {
namespace Logging {

namespace {

// The calling thread's active tracers and the streams they started on, the newest last (tracers
// end in the reverse order of their start, as scopes do); beyond kDepth only counted.
struct OpenTracer {
    const FunctionLogger* tracer;
    LogStream* stream;
};
struct OpenTracers {
    static constexpr unsigned kDepth = 64;
    OpenTracer open[kDepth];
    unsigned count;
};
thread_local OpenTracers tlsTracers = {{}, 0};

void noteStarted(const FunctionLogger* tracer, LogStream* stream) {
    if (tlsTracers.count < OpenTracers::kDepth)
        tlsTracers.open[tlsTracers.count] = OpenTracer{tracer, stream};
    ++tlsTracers.count;
}

// The stream the tracer started on in this thread, forgotten now; null when this thread does not
// know it (it started elsewhere, or too deep).
LogStream* takeStarted(const FunctionLogger* tracer) {
    const unsigned known = tlsTracers.count < OpenTracers::kDepth ? tlsTracers.count : OpenTracers::kDepth;
    for (unsigned i = known; i-- > 0;) {
        if (tlsTracers.open[i].tracer != tracer)
            continue;
        LogStream* stream = tlsTracers.open[i].stream;
        for (unsigned j = i + 1; j < known; ++j)
            tlsTracers.open[j - 1] = tlsTracers.open[j];
        --tlsTracers.count;
        return stream;
    }
    if (tlsTracers.count > OpenTracers::kDepth)
        --tlsTracers.count;
    return nullptr;
}

// Indentation steps saturate at the ends of int.
int shifted(int indent, int by) {
    const long long result = static_cast<long long>(indent) + by;
    return result > INT_MAX ? INT_MAX : result < INT_MIN ? INT_MIN : static_cast<int>(result);
}
} // namespace

FunctionLogger::FunctionLogger(const char* scope, const char* function, const LogManager::LogIndex& log)
    : level_(0), bUseLevel_(false), bActive_(false), scope_(scope), function_(function), logIndex_(log) {
    enter();
}

FunctionLogger::FunctionLogger(const char* scope, const char* function, int level,
                               const LogManager::LogIndex& log)
    : level_(level), bUseLevel_(true), bActive_(false), scope_(scope), function_(function), logIndex_(log) {
    enter();
}

void FunctionLogger::enter() {
    ZIR_ASSERT(scope_ != nullptr && function_ != nullptr);
    if (!isActive())
        return;
    LogStream& stream = LogManager::instance().getLogStream(logIndex_);
    // The thread's indentation entry is made before the lock is taken (making it allocates, and
    // no allocation hook is called under the stream's lock) and before the enter line, so that
    // raising it afterwards cannot fail: a written enter line is always followed by its exit line.
    Internal::LogStreamState::of(stream).prepareThread();
    LogStreamLocker locker(&stream);
    const int indent = stream.getIndent();
    stream.ostr() << "Enter " << scope_ << "::" << function_ << "\n";
    bActive_ = true;
    noteStarted(this, &stream);
    stream.setIndent(shifted(indent, 2));
}

FunctionLogger::~FunctionLogger() {
    if (!bActive_)
        return;
    LogStream* started = takeStarted(this);
    // A tracer that outlives the log manager has no stream left to write to.
    if (LogManager::pLogManager_ == nullptr)
        return;
    try {
        if (started == nullptr) {
            if (!LogManager::instance().isEnabled(logIndex_))
                return;
            started = &LogManager::instance().getLogStream(logIndex_);
        }
        LogStream& stream = *started;
        LogStreamLocker locker(&stream);
        stream.setIndent(shifted(stream.getIndent(), -2));
        stream.ostr() << "Exit  " << scope_ << "::" << function_ << "\n";
    } catch (...) {
        // An exit line that cannot be written is lost; a destructor must not throw.
    }
}

bool FunctionLogger::isActive() const {
    LogManager& manager = LogManager::instance();
    return bUseLevel_ ? manager.isEnabled(level_, logIndex_) : manager.isEnabled(logIndex_);
}

} // namespace Logging
} // namespace ZIR
