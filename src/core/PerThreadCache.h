// Transitional: the thread identity's old header, kept only for the fork handling's include until
// that unit includes core/CurrentThread.h itself; nothing else includes it. Remove it then.
#ifndef ZIR_SRC_CORE_PERTHREADCACHE_H
#define ZIR_SRC_CORE_PERTHREADCACHE_H

#include "core/CurrentThread.h"

#endif
