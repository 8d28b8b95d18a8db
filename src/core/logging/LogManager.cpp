// LogManager: the registry of named logs, their configuration and their shared targets.
//
// The manager owns the table of logs (LogTable.h: segments made on demand, never moved), the map
// of file targets (logs naming the same target text share its stream) and the re-entrant mutex
// under which both change. A log's first query reads the environment and builds what the log
// needs (its table segment, its stream, the texts) without holding the mutex, which it takes only
// to publish the result, so no allocation hook runs under it; when another thread published the
// same segment, log or target first, that result stands and the spare is released after the
// mutex. The fork handlers (LogManagerFork.h) take every published stream's lock, then the mutex.

#include <zir/core/logging/LogManager.h>

#include <zir/core/exceptions/Assert.h>
#include <zir/core/logging/LogStream.h>
#include <zir/core/memory/ZIRAllocator.h>
#include <zir/core/memory/ZIRMemory.h>
#include <zir/core/utility/SharedPtr.h>

#include "core/logging/FirstQueryMarks.h"
#include "core/logging/ForkHandling.h"
#include "core/logging/LogEnvironment.h"
#include "core/logging/LogStreamState.h"
#include "core/logging/LogTable.h"

#include <cstddef>
#include <mutex>
#include <new>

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
LogManager::LogManager() : segments_(), fileStreams_(), mutex_(), published_(nullptr) {}

// The map's references go first, closing every stream (the entries do not own theirs), then the
// table's segments.
LogManager::~LogManager() {
    static_assert(kSegments == Internal::kLogTableSegments, "the table's directory");
    fileStreams_.clear();
    for (unsigned s = 0; s < kSegments; ++s) {
        LogStreamEntry* segment = segments_[s].load(std::memory_order_relaxed);
        if (segment != nullptr)
            ZIRAllocator<LogStreamEntry>().deallocate(segment, Internal::logTableSegmentLength(s));
    }
}

// ---- queries: a configured entry is read without a lock ----------------------------------------

inline std::uint64_t LogManager::stateOf(unsigned index) const {
    const Internal::LogTableSlot slot = Internal::logTableSlot(index);
    const LogStreamEntry* segment = segments_[slot.segment].load(std::memory_order_acquire);
    return segment != nullptr ? segment[slot.offset].state.load(std::memory_order_acquire) : 0;
}

// Each query reads the entry and, only while it is not configured (or when the name is null,
// which firstQuery refuses), calls firstQuery: the fast path calls nothing and throws nothing.
inline std::uint64_t LogManager::queryState(const LogIndex& log) {
    const std::uint64_t state = log.name != nullptr ? stateOf(log.index) : 0;
    return (state & kConfigured) != 0 ? state : firstQuery(log);
}

bool LogManager::isEnabled(int level, const LogIndex& log) {
    const std::uint64_t state = queryState(log);
    return (state & kEnabled) != 0 && level <= static_cast<std::int32_t>(static_cast<std::uint32_t>(state));
}

bool LogManager::isEnabled(const LogIndex& log) {
    return (queryState(log) & kEnabled) != 0;
}

LogStream& LogManager::getLogStream(const LogIndex& log) {
    const std::uint64_t state = queryState(log);
    LogStream* stream = nullptr;
    if ((state & kEnabled) != 0) {
        const Internal::LogTableSlot slot = Internal::logTableSlot(log.index);
        stream = segments_[slot.segment].load(std::memory_order_acquire)[slot.offset].stream;
    }
    ZIR_ASSERT(stream != nullptr);
    return *stream;
}

// ---- a log's first query ---------------------------------------------------------------------

LogManager::LogStreamEntry& LogManager::entryOf(unsigned index) {
    const Internal::LogTableSlot slot = Internal::logTableSlot(index);
    std::atomic<LogStreamEntry*>& published = segments_[slot.segment];
    LogStreamEntry* segment = published.load(std::memory_order_acquire);
    if (segment == nullptr) {
        const std::size_t length = Internal::logTableSegmentLength(slot.segment);
        LogStreamEntry* spare = ZIRAllocator<LogStreamEntry>().allocate(length);
        for (std::size_t i = 0; i < length; ++i)
            ::new (static_cast<void*>(spare + i)) LogStreamEntry(); // unconfigured: state 0
        {
            std::lock_guard<std::recursive_mutex> lock(mutex_);
            segment = published.load(std::memory_order_relaxed);
            if (segment == nullptr) {
                published.store(spare, std::memory_order_release);
                segment = spare;
                spare = nullptr;
            }
        }
        if (spare != nullptr)
            ZIRAllocator<LogStreamEntry>().deallocate(spare, length);
    }
    return segment[slot.offset];
}

std::uint64_t LogManager::firstQuery(const LogIndex& log) {
    ZIR_ASSERT(log.name != nullptr);
    ensureLogStreamVectorUpToDate(log);
    return stateOf(log.index);
}

void LogManager::ensureLogStreamVectorUpToDate(const LogIndex& log) {
    if ((stateOf(log.index) & kConfigured) != 0)
        return;
    // Marked before anything allocates: a hook that asks about this log meanwhile gets the answer
    // of a disabled log instead of a first query of its own.
    const Internal::FirstQueryScope scope(log.index);
    if (!scope.entered())
        return;
    LogStreamEntry& entry = entryOf(log.index);
    // Everything that allocates or can fail happens here, before the entry is published.
    const String name(log.name);
    const String target = getFileName(name);
    boost::shared_ptr<LogStream> stream;
    unsigned int items = 0;
    bool flush = false;
    if (!target.empty()) {
        items = getPrefixItems(name);
        flush = getFlush(name);
        stream = openFile(target);
    }
    const int level = getLevel(name);
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    publish(entry, stream.get(), items, flush, level);
}

void LogManager::publish(LogStreamEntry& entry, LogStream* stream, unsigned int prefixItems, bool flush,
                         int level) {
    if ((entry.state.load(std::memory_order_relaxed) & kConfigured) != 0)
        return; // another thread configured the log first
    if (stream != nullptr) {
        stream->setPrefixItems(prefixItems);
        if (flush)
            Internal::LogStreamState::of(*stream).flushEveryLine();
    }
    entry.stream = stream;
    entry.state.store(kConfigured | (stream != nullptr ? kEnabled : 0) | static_cast<std::uint32_t>(level),
                      std::memory_order_release);
}

boost::shared_ptr<LogStream> LogManager::openFile(const String& target) {
    {
        std::lock_guard<std::recursive_mutex> lock(mutex_);
        const FileStreamMap::const_iterator it = fileStreams_.find(target);
        if (it != fileStreams_.end())
            return it->second;
    }
    // Opened without truncation: only the stream that is entered empties the file, before anyone
    // can write to it.
    boost::shared_ptr<LogStream> spare(Internal::LogStreamState::makeUnpublished(target),
                                       ZIRDeleter<LogStream>(), ZIRAllocator<LogStream>());
    FileStreamMap scratch;
    scratch.emplace(target, spare);
    FileStreamMap::node_type node = scratch.extract(scratch.begin());
    Internal::ForkHandling::install();
    boost::shared_ptr<LogStream> entered;
    {
        std::lock_guard<std::recursive_mutex> lock(mutex_);
        FileStreamMap::iterator it = fileStreams_.find(target);
        if (it == fileStreams_.end()) {
            Internal::LogStreamState& state = Internal::LogStreamState::of(*spare);
            state.publish(published_.load(std::memory_order_relaxed));
            published_.store(&state, std::memory_order_release);
            it = fileStreams_.insert(std::move(node)).position;
        }
        entered = it->second;
    }
    return entered; // a spare that was not entered is released here, after the mutex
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

bool LogManager::getFlush(const String& name) {
    return Internal::logFlush(Internal::logVariable(name, Internal::kLogFlushSuffix));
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
