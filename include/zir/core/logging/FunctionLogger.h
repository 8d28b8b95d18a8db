#ifndef ZIR_CORE_LOGGING_FUNCTIONLOGGER_H
#define ZIR_CORE_LOGGING_FUNCTIONLOGGER_H

// FunctionLogger: a scope-bound tracer. When its log is enabled (for its level, with the levelled
// constructor) it writes "Enter scope::function" and raises the calling thread's indentation on
// the log's target by two; the destructor lowers it by two and writes "Exit  scope::function".
// Both lines stand at the same indentation, text written in between two further in. Each line is
// written and the indentation changed under the stream's lock. Otherwise nothing is written and
// the indentation is untouched. Whether it traces is decided once, at construction: a tracer that
// wrote its enter line writes its exit line to the same stream, whatever LogManager::configure or
// setLevel did to its log meanwhile (a tracer ended by another thread than the one that made it
// writes to its log's stream of that moment, if the log is still enabled).
//
// The names are stored, not copied: they must outlive the tracer, and a null name fails a
// ZIR_ASSERT. Without a log manager the constructor throws InternalException. A tracer that outlives
// the log manager writes nothing when it ends; the destructor never throws.

#include <zir/core/ZIRCoreExport.h>
#include <zir/core/logging/LogManager.h>

namespace ZIR {
namespace Logging {

class ZIR_CORE_EXPORT FunctionLogger {
public:
    // Traces when isEnabled(log) is true.
    FunctionLogger(const char* scope, const char* function, const LogManager::LogIndex& log);
    // Traces when isEnabled(level, log) is true.
    FunctionLogger(const char* scope, const char* function, int level, const LogManager::LogIndex& log);
    ~FunctionLogger();

    FunctionLogger(const FunctionLogger&) = delete;
    FunctionLogger& operator=(const FunctionLogger&) = delete;

private:
    void enter();
    bool isActive() const;

    int level_;
    bool bUseLevel_;
    bool bActive_; // the enter line was written (in what was padding: the size stays)
    const char* scope_;
    const char* function_;
    LogManager::LogIndex logIndex_;
};

} // namespace Logging
} // namespace ZIR

#endif
