// A small client whose log goes to the "debugger" target: its text shows in a debugger session
// and nowhere without one. Used by DebuggerOstreamTest.

#include <zir/core/CoreLibrary.h>
#include <zir/core/logging/FunctionLogger.h>
#include <zir/core/logging/LogManager.h>
#include <zir/core/logging/LogStream.h>
#include <zir/core/logging/LogStreamLocker.h>

#include "support/Environment.h"

#include <cstdlib>
#include <ostream>
#include <string>

int main() {
    ::setenv("ZIRPROBE_LOG", "debugger", 1);
    ::setenv("ZIRPROBE_PREFIX", "threadid", 1);
    ZIR::Core::AutoInitializer library;
    const ZIR::Logging::LogManager::LogIndex log{0, "ZIRPROBE"};
    ZIR::Logging::FunctionLogger trace("Probe", "main", log);
    ZIR::Logging::LogManager& manager = ZIR::Logging::LogManager::instance();
    if (manager.isEnabled(log)) {
        ZIR::Logging::LogStream& stream = manager.getLogStream(log);
        ZIR::Logging::LogStreamLocker locker(&stream);
        stream.ostr() << "probe-marker " << 4711 << "\n";
        // A NUL in a run shows nothing, and what follows it still shows.
        stream.ostr() << std::string("probe-before\0-after\n", 20);
    }
    return 0;
}
