#ifndef ZIR_CORE_LOGGING_LOGSETTINGS_H
#define ZIR_CORE_LOGGING_LOGSETTINGS_H

// LogSettings: a log's configuration given from code (LogManager::configure), field by field what
// the log's environment variables give; a configured log reads none of them.
//   target         as N_LOG: "cout", "debugger" or a file path, verbatim; empty: the log is off
//   level          as N_LEVEL; INT_MIN when not set, which enables only the lowest level
//   prefix         as N_PREFIX: ";"-separated items, e.g. "threadid;datetimems"
//   flushEachLine  as an N_FLUSH that is set: each line reaches the system before its lock is
//                  released

#include <zir/core/memory/ZIRString.h>

#include <climits>

namespace ZIR {
namespace Logging {

struct LogSettings {
    ZIR::String target;
    int level = INT_MIN;
    ZIR::String prefix;
    bool flushEachLine = false;
};

} // namespace Logging
} // namespace ZIR

#endif
