// LogTable: where the log manager keeps the entry of a log number (the inline queries read it, so
// it lives in include/zir/core/detail/LogTable.h; the library's units know it by these names).
#ifndef ZIR_SRC_CORE_LOGGING_LOGTABLE_H
#define ZIR_SRC_CORE_LOGGING_LOGTABLE_H

#include <zir/core/detail/LogTable.h>

namespace ZIR {
namespace Internal {

using detail::kLogTableSegments;
using detail::logTableSegmentLength;
using detail::logTableSlot;
using detail::LogTableSlot;

} // namespace Internal
} // namespace ZIR

#endif
