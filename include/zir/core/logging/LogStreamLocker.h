#ifndef ZIR_CORE_LOGGING_LOGSTREAMLOCKER_H
#define ZIR_CORE_LOGGING_LOGSTREAMLOCKER_H

// LogStreamLocker: holds one LogStream's lock for its scope. The lock is re-entrant, so a thread
// holding a locker may trace a function on the same target. The destructor flushes the stream's
// ostr() (which does not flush a file) and then releases the lock; it never throws. A null stream
// fails a ZIR_ASSERT before anything is locked.

#include <zir/core/ZIRCoreExport.h>

#include <mutex>

namespace ZIR {
namespace Logging {

class LogStream;

class ZIR_CORE_EXPORT LogStreamLocker {
public:
    explicit LogStreamLocker(LogStream* stream);
    ~LogStreamLocker();

    LogStreamLocker(const LogStreamLocker&) = delete;
    LogStreamLocker& operator=(const LogStreamLocker&) = delete;

private:
    LogStream* pLogStream_;
    std::unique_lock<std::recursive_mutex> lock_;
};

} // namespace Logging
} // namespace ZIR

#endif
