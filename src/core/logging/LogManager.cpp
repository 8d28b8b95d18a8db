#include <zir/core/logging/LogManager.h>

#include <zir/core/exceptions/Assert.h>
#include <zir/core/logging/LogStream.h>
#include <zir/core/memory/ZIRAllocator.h>
#include <zir/core/memory/ZIRMemory.h>
#include <zir/core/utility/SharedPtr.h>

#include "core/logging/LogEnvironment.h"

#include <cstddef>
#include <mutex>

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

// The queries check the configured entry under their one lock; only a log's first query goes on to
// configure it (taking the re-entrant mutex a second time).
const LogManager::LogStreamEntry& LogManager::configuredEntry(const LogIndex& log) {
    ZIR_ASSERT(log.name != nullptr);
    if (log.index >= logStreams_.size() || !logStreams_[log.index].upToDate)
        ensureLogStreamVectorUpToDate(log);
    return logStreams_[log.index];
}

bool LogManager::isEnabled(int level, const LogIndex& log) {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    const LogStreamEntry& entry = configuredEntry(log);
    return entry.stream && level <= entry.level;
}

bool LogManager::isEnabled(const LogIndex& log) {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    return static_cast<bool>(configuredEntry(log).stream);
}

LogStream& LogManager::getLogStream(const LogIndex& log) {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    LogStream* stream = configuredEntry(log).stream.get();
    ZIR_ASSERT(stream != nullptr);
    return *stream;
}

void LogManager::ensureLogStreamVectorUpToDate(const LogIndex& log) {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    // Computed in size_t, so that the largest number does not wrap to an empty table.
    const std::size_t needed = static_cast<std::size_t>(log.index) + 1;
    if (logStreams_.size() < needed)
        logStreams_.resize(needed);
    LogStreamEntry& entry = logStreams_[log.index];
    if (entry.upToDate)
        return;
    const String name(log.name);
    const String target = getFileName(name);
    // The entry is changed only once everything that can fail has succeeded.
    boost::shared_ptr<LogStream> stream;
    if (!target.empty()) {
        stream = openFile(target);
        stream->setPrefixItems(getPrefixItems(name));
    }
    const int level = getLevel(name);
    entry.stream = stream;
    entry.upToDate = true;
    entry.level = level;
}

// The parsers are free functions of their own (LogEnvironment.h); these members read the
// variables and hand them over.

String LogManager::getFileName(const String& name) {
    return Internal::logTarget(Internal::logVariable(name, Internal::kLogTargetSuffix));
}

int LogManager::getLevel(const String& name) {
    return Internal::logLevel(Internal::logVariable(name, Internal::kLogLevelSuffix));
}

unsigned int LogManager::getPrefixItems(const String& name) {
    return Internal::logPrefixItems(Internal::logVariable(name, Internal::kLogPrefixSuffix));
}

boost::shared_ptr<LogStream> LogManager::openFile(const String& target) {
    FileStreamMap::iterator it = fileStreams_.find(target);
    if (it == fileStreams_.end()) {
        boost::shared_ptr<LogStream> stream(ZIR_NEW LogStream(target), ZIRDeleter<LogStream>(),
                                            ZIRAllocator<LogStream>());
        it = fileStreams_.emplace(target, stream).first;
    }
    return it->second;
}

// The member takes its text by value, as it always has; the copy is not needed any more.
// NOLINTNEXTLINE(performance-unnecessary-value-param)
std::vector<String, ZIRAllocator<String>> LogManager::splitString(String text) {
    return Internal::splitString(text);
}

String LogManager::stripWhiteSpace(const String& text) {
    return Internal::stripWhiteSpace(text);
}

} // namespace Logging
} // namespace ZIR
