#include <zir/core/logging/LogManager.h>

#include <zir/core/exceptions/Assert.h>
#include <zir/core/memory/ZIRMemory.h>

namespace ZIR {
namespace Logging {

LogManager* LogManager::pLogManager_ = nullptr;

void LogManager::initialize() {
    ZIR_ASSERT(!pLogManager_);
    pLogManager_ = ZIR_NEW LogManager();
}

void LogManager::terminate() {
    ZIR_ASSERT(pLogManager_);
    LogManager* manager = pLogManager_;
    pLogManager_ = nullptr;
    ZIR_DELETE(manager);
}

LogManager& LogManager::instance() {
    ZIR_ASSERT(pLogManager_);
    return *pLogManager_;
}

// Reads no environment variable and opens nothing: every log is configured on its first use.
LogManager::LogManager() = default;

// Members go in reverse order: the mutex, then the map's references, then the table's; each
// stream is closed with its last reference.
LogManager::~LogManager() = default;

} // namespace Logging
} // namespace ZIR
