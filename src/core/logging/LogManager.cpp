// LogManager: the registry of named logs, their configuration and their shared targets.
//
// The manager owns the table of logs (LogTable.h: segments made on demand, never moved), the map
// of file targets (logs naming the same target text share its stream) and the re-entrant mutex
// under which both change. A log's first query reads the environment and builds what the log
// needs (its table segment, its stream, the texts) without holding the mutex, which it takes only
// to publish the result, so no allocation hook runs under it; when another thread published the
// same segment, log or target first, that result stands and the spare is released after the
// mutex. configure and setLevel build the same way and replace a log's published entry under the
// mutex; the reports of misconfiguration go out after it. The fork handlers (ForkHandling.h) take
// every published stream's lock, then the mutex.

#include <zir/core/logging/LogManager.h>

#include <zir/core/exceptions/Assert.h>
#include <zir/core/logging/LogStream.h>
#include <zir/core/memory/ZIRAllocator.h>
#include <zir/core/memory/ZIRMemory.h>
#include <zir/core/utility/SharedPtr.h>

#include "core/logging/FirstQueryMarks.h"
#include "core/logging/ForkHandling.h"
#include "core/logging/LineBuffer.h"
#include "core/logging/LogDiagnostics.h"
#include "core/logging/LogEnvironment.h"
#include "core/logging/LogStreamState.h"
#include "core/logging/LogTable.h"

#include <cstddef>
#include <cstdlib>
#include <cstring>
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
    Internal::LineBuffer::releaseCallingThreads();
}

void LogManager::missingInstance() {
    ZIR_ASSERT(pLogManager_);
    std::abort(); // not reached: the assertion throws
}

void LogManager::setDiagnosticHandler(void (*handler)(const char* text)) {
    Internal::setLogDiagnosticHandler(handler);
}

// instance() and the two isEnabled are inline in the header; the library keeps an exported copy of
// each for the programs built before they were.
namespace {
[[maybe_unused]] __attribute__((used)) LogManager& (*const keepInstance)() = &LogManager::instance;
[[maybe_unused]] __attribute__((used)) bool (LogManager::*const keepIsEnabledAtLevel)(
    int, const LogManager::LogIndex&) = &LogManager::isEnabled;
[[maybe_unused]] __attribute__((used)) bool (LogManager::*const keepIsEnabled)(const LogManager::LogIndex&) =
    &LogManager::isEnabled;

// Marks the causes reported for a log; returns those that were not marked before.
unsigned firstReports(std::atomic<unsigned>& reported, unsigned causes) {
    return causes & ~reported.fetch_or(causes, std::memory_order_relaxed);
}

// A second name for a log number, once per log.
template <class Entry>
void reportSecondName(Entry& entry, unsigned index, const char* first, const char* second) {
    if (firstReports(entry.reported, Internal::eSecondName) == 0)
        return;
    Internal::reportLogDiagnostic(String("log number ") + Internal::decimalText(index) + " is named both \"" +
                                  first + "\" and \"" + second + "\": the number alone names a log, so " +
                                  second + " has " + first + "'s configuration");
}
} // namespace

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

// ---- queries: a configured entry is read without a lock (inline in the header) -------------

// A log that configure turned off keeps the stream it had: a writer whose isEnabled came just before
// writes its line there.
LogStream& LogManager::getLogStream(const LogIndex& log) {
    const std::uint64_t state = queryState(log);
    LogStream* stream = nullptr;
    if ((state & kConfigured) != 0) {
        const Internal::LogTableSlot slot = Internal::logTableSlot(log.index);
        stream = segments_[slot.segment].load(std::memory_order_acquire)[slot.offset].stream.load(
            std::memory_order_acquire);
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
    const std::uint64_t state = stateOf(log.index);
    if ((state & kConfigured) == 0)
        return state;
    // Configured under another pointer: the same name elsewhere in memory, or a second name.
    LogStreamEntry& entry = entryOf(log.index);
    const char* name = entry.name.load(std::memory_order_relaxed);
    if (std::strcmp(name, log.name) != 0)
        reportSecondName(entry, log.index, name, log.name);
    entry.alias.store(log.name, std::memory_order_relaxed);
    return state;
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
    const char* targetText = Internal::logVariable(name, Internal::kLogTargetSuffix);
    const String target = Internal::logTarget(targetText);
    Internal::LogDiagnosis diagnosis(log.name, log.index);
    boost::shared_ptr<LogStream> stream;
    unsigned int items = 0;
    bool flush = false;
    if (!target.empty()) {
        const char* prefix = Internal::logVariable(name, Internal::kLogPrefixSuffix);
        items = Internal::logPrefixItems(prefix);
        diagnosis.checkPrefix(prefix, (name + Internal::kLogPrefixSuffix).c_str());
        flush = getFlush(name);
        stream = openFile(target);
        diagnosis.checkTarget(target, !Internal::LogStreamState::of(*stream).cannotBeOpened(),
                              (name + Internal::kLogTargetSuffix).c_str());
    }
    const char* levelText = Internal::logVariable(name, Internal::kLogLevelSuffix);
    const int level = Internal::logLevel(levelText);
    diagnosis.checkLevel(levelText, (name + Internal::kLogLevelSuffix).c_str());
    bool published = false;
    {
        std::lock_guard<std::recursive_mutex> lock(mutex_);
        if ((entry.state.load(std::memory_order_relaxed) & kConfigured) == 0) {
            entry.name.store(log.name, std::memory_order_relaxed);
            entry.alias.store(log.name, std::memory_order_relaxed);
        }
        published = publish(entry, stream.get(), items, flush, level);
    }
    if (published && diagnosis.causes() != 0)
        diagnosis.deliver(firstReports(entry.reported, diagnosis.causes()));
}

bool LogManager::publish(LogStreamEntry& entry, LogStream* stream, unsigned int prefixItems, bool flush,
                         int level) {
    if ((entry.state.load(std::memory_order_relaxed) & kConfigured) != 0)
        return false; // another thread configured the log first
    entry.items = prefixItems;
    entry.flush = flush;
    if (stream != nullptr) {
        stream->setPrefixItems(prefixItems);
        if (flush)
            Internal::LogStreamState::of(*stream).flushEveryLine();
        entry.stream.store(stream, std::memory_order_release);
    }
    entry.state.store(kConfigured | (stream != nullptr ? kEnabled : 0) | static_cast<std::uint32_t>(level),
                      std::memory_order_release);
    return true;
}

// ---- configuration from code -------------------------------------------------------------------

void LogManager::configure(const LogIndex& log, const LogSettings& settings) {
    ZIR_ASSERT(log.name != nullptr);
    // Everything that allocates or can fail happens here, before the entry changes.
    LogStreamEntry& entry = entryOf(log.index);
    Internal::LogDiagnosis diagnosis(log.name, log.index);
    const unsigned int items = Internal::logPrefixItems(settings.prefix.c_str());
    diagnosis.checkPrefix(settings.prefix.c_str(), "LogSettings::prefix");
    boost::shared_ptr<LogStream> stream;
    if (!settings.target.empty()) {
        stream = openFile(settings.target);
        diagnosis.checkTarget(settings.target, !Internal::LogStreamState::of(*stream).cannotBeOpened(),
                              "LogSettings::target");
    }
    const char* firstName = nullptr;
    {
        std::lock_guard<std::recursive_mutex> lock(mutex_);
        firstName = entry.name.load(std::memory_order_relaxed);
        if (firstName == nullptr) {
            entry.name.store(log.name, std::memory_order_relaxed);
            entry.alias.store(log.name, std::memory_order_relaxed);
        }
        LogStream* const left = entry.stream.load(std::memory_order_relaxed);
        entry.items = items;
        entry.flush = settings.flushEachLine;
        if (stream != nullptr)
            entry.stream.store(stream.get(), std::memory_order_release);
        entry.state.store(kConfigured | (stream != nullptr ? kEnabled : 0) |
                              static_cast<std::uint32_t>(settings.level),
                          std::memory_order_release);
        refreshStreamOptions(stream.get());
        if (left != stream.get())
            refreshStreamOptions(left);
    }
    if (diagnosis.causes() != 0)
        diagnosis.deliver(firstReports(entry.reported, diagnosis.causes()));
    if (firstName != nullptr && std::strcmp(firstName, log.name) != 0)
        reportSecondName(entry, log.index, firstName, log.name);
}

void LogManager::setLevel(const LogIndex& log, int level) {
    if ((queryState(log) & kConfigured) == 0)
        return; // inside this thread's first query of the log
    LogStreamEntry& entry = entryOf(log.index);
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    const std::uint64_t state = entry.state.load(std::memory_order_relaxed);
    entry.state.store((state & ~std::uint64_t{0xffffffffu}) | static_cast<std::uint32_t>(level),
                      std::memory_order_release);
}

void LogManager::refreshStreamOptions(LogStream* stream) {
    if (stream == nullptr)
        return;
    unsigned int items = 0;
    bool flush = false;
    for (unsigned s = 0; s < kSegments; ++s) {
        const LogStreamEntry* segment = segments_[s].load(std::memory_order_relaxed);
        if (segment == nullptr)
            continue;
        const std::size_t length = Internal::logTableSegmentLength(s);
        for (std::size_t i = 0; i < length; ++i) {
            const LogStreamEntry& e = segment[i];
            if ((e.state.load(std::memory_order_relaxed) & kEnabled) != 0 &&
                e.stream.load(std::memory_order_relaxed) == stream) {
                items |= e.items;
                flush = flush || e.flush;
            }
        }
    }
    Internal::LogStreamState::of(*stream).useOptions(items, flush);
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
