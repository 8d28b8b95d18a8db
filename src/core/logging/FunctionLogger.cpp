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
// Indentation steps saturate at the ends of int.
int shifted(int indent, int by) {
    const long long result = static_cast<long long>(indent) + by;
    return result > INT_MAX ? INT_MAX : result < INT_MIN ? INT_MIN : static_cast<int>(result);
}
} // namespace

FunctionLogger::FunctionLogger(const char* scope, const char* function, const LogManager::LogIndex& log)
    : level_(0), bUseLevel_(false), scope_(scope), function_(function), logIndex_(log) {
    enter();
}

FunctionLogger::FunctionLogger(const char* scope, const char* function, int level,
                               const LogManager::LogIndex& log)
    : level_(level), bUseLevel_(true), scope_(scope), function_(function), logIndex_(log) {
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
    stream.setIndent(shifted(indent, 2));
}

FunctionLogger::~FunctionLogger() {
    // A tracer that outlives the log manager has no stream left to write to.
    if (LogManager::pLogManager_ == nullptr)
        return;
    try {
        if (!isActive())
            return;
        LogStream& stream = LogManager::instance().getLogStream(logIndex_);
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
