// LogStream: one output target of the logs, with its filtering stream, lock and line state.

#include <zir/core/logging/LogStream.h>

#include <zir/core/ThreadID.h>
#include <zir/core/logging/DebuggerOstream.h>
#include <zir/core/logging/FilteringOutputStreambuf.h>
#include <zir/core/logging/LoggingInserter.h>
#include <zir/core/memory/ZIRMemory.h>

#include "core/CurrentThread.h"
#include "core/logging/IndentTable.h"
#include "core/logging/LogFile.h"
#include "core/logging/LogStreamState.h"
#include "core/logging/NumberFacet.h"
#include "core/platform/Platform.h"

#include <atomic>
#include <cstdint>
#include <iostream>
#include <locale>
#include <new>

namespace ZIR {
namespace Logging {

namespace {
std::atomic<std::uint64_t> lastSerial{0};

// The filtering stream of a LogStream: an imbue of ostr() raises the format generation, so that the
// ZIR_LOG lines format with the new locale.
class ObservedFilteringStream final : public FilteringOStream<LoggingInserter> {
public:
    ObservedFilteringStream(std::ostream& dest, std::atomic<std::uint64_t>& generation)
        : FilteringOStream<LoggingInserter>(dest), generation_(generation) {}

protected:
    void imbue(const std::locale&) override { generation_.fetch_add(1, std::memory_order_release); }

private:
    std::atomic<std::uint64_t>& generation_;
};
} // namespace

LogStream::LogStream(const String& name) : LogStream(name, true) {}

LogStream::LogStream(const String& name, bool truncate)
    : pDebuggerStream_(nullptr), pTarget_(nullptr), pFile_(nullptr), pFilteringStream_(nullptr), mutex_(),
      name_(name), pState_(nullptr) {
    try {
        pState_ = ZIR_NEW Internal::LogStreamState();
        pState_->serial = lastSerial.fetch_add(1, std::memory_order_relaxed) + 1;
        pState_->owner = this;
        if (name_ == "cout") {
            pTarget_ = &std::cout;
        } else if (name_ == "debugger") {
            pDebuggerStream_ = ZIR_NEW DebuggerOstream();
            pTarget_ = pDebuggerStream_;
        } else {
            pFile_ = ZIR_NEW Internal::LogFile(name_.c_str(), truncate);
            pTarget_ = &pFile_->stream();
        }
        pFilteringStream_ = ZIR_NEW ObservedFilteringStream(*pTarget_, pState_->formatGeneration);
        // Numbers through the library's own facet, unless the program chose another locale.
        if (std::locale() == std::locale::classic())
            pFilteringStream_->imbue(Internal::logStreamLocale());
        pState_->format = Internal::FormatState::of(*pFilteringStream_);
    } catch (...) {
        // The locale is made with the first stream and may fail after the filtering stream exists.
        ZIR_DELETE(pFilteringStream_);
        ZIR_DELETE(pDebuggerStream_);
        ZIR_DELETE(pFile_);
        ZIR_DELETE(pState_);
        throw;
    }
}

LogStream::~LogStream() {
    ZIR_DELETE(pDebuggerStream_);
    ZIR_DELETE(pFile_); // writes out what is pending and closes the file
    ZIR_DELETE(pFilteringStream_);
    ZIR_DELETE(pState_);
}

std::ostream& LogStream::ostr() {
    return *pFilteringStream_;
}

int LogStream::getIndent() const {
    return pFilteringStream_->inserter().getIndent();
}

void LogStream::setIndent(int indent) {
    pFilteringStream_->inserter().setIndent(indent);
}

void LogStream::setPrefixItems(unsigned int items) {
    pFilteringStream_->inserter().setPrefixItems(items);
}

void LogStream::useOptions(unsigned int items, bool flushEachLine) {
    pFilteringStream_->inserter().prefixItems_.store(items, std::memory_order_relaxed);
    pState_->flushEachLine.store(flushEachLine, std::memory_order_relaxed);
}

void LogStream::prepareThread() {
    if (Internal::knowsIndentEntry(pState_->serial))
        return;
    Internal::IndentMap& table = pFilteringStream_->inserter().indents_;
    const ThreadID thread;
    {
        std::lock_guard<std::recursive_mutex> lock(mutex_);
        if (Internal::hasEntry(table, thread)) {
            Internal::noteIndentEntry(pState_->serial);
            return;
        }
    }
    // Only this thread makes its own entry, so nobody else adds it in between.
    Internal::IndentMap::node_type node = Internal::makeEntry(thread);
    {
        std::lock_guard<std::recursive_mutex> lock(mutex_);
        Internal::adoptEntry(table, node);
    }
    Internal::noteIndentEntry(pState_->serial);
}

// In the child after fork. Its thread holds the stream (holds) when the forking thread's lockers
// did; a line it was writing then is its own copy, which it ends itself (the parent ends its own),
// so that line stays in the buffer. Every other byte pending is the parent's to write, written or
// refused before the fork. A stream that was not taken was in use by another thread of the parent,
// in the middle of a line, of a change of the indentation table or of the file's buffer: it starts
// a line with an empty table (the old one is left to the copy of the parent's memory, as the
// parent's other threads' blocks are).
void LogStream::continueAfterFork(bool taken, const ThreadID& forkingThread, const ThreadID& childThread) {
    LoggingInserter& inserter = pFilteringStream_->inserter();
    const bool ownLine = taken && pState_->holds != 0 && !inserter.bAtLineStart_;
    if (pFile_ != nullptr)
        ownLine ? pFile_->discardCompleteLines() : pFile_->discardPending();
    inserter.bAtLineStart_ = !ownLine;
    if (taken)
        Internal::moveEntry(inserter.indents_, forkingThread, childThread);
    else
        ::new (static_cast<void*>(&inserter.indents_)) Internal::IndentMap();
}

void LogStream::lineDone() {
    if (pState_->flushEachLine.load(std::memory_order_relaxed))
        writeOut(false);
}

void LogStream::writeOut(bool everything) {
    if (pFile_ != nullptr)
        everything ? pFile_->writeOutAll() : pFile_->writeOutLines();
    else if (pDebuggerStream_ == nullptr)
        pTarget_->flush(); // standard output's buffer
}

} // namespace Logging

namespace Internal {

// ---- the operations of the other logging units ------------------------------------------------

LogStreamState& LogStreamState::of(Logging::LogStream& stream) {
    return *stream.pState_;
}

Logging::LogStream* LogStreamState::makeUnpublished(const String& target) {
    return ZIR_NEW Logging::LogStream(target, false);
}

void LogStreamState::publish(LogStreamState* nextStream) {
    if (owner->pFile_ != nullptr)
        owner->pFile_->truncate();
    next = nextStream;
}

void LogStreamState::flushEveryLine() {
    flushEachLine.store(true, std::memory_order_relaxed);
}

void LogStreamState::useOptions(unsigned int items, bool flush) const {
    owner->useOptions(items, flush);
}

bool LogStreamState::cannotBeOpened() const {
    return owner->pFile_ != nullptr && !owner->pFile_->isOpen();
}

namespace {

// A writer holds the lock for a fraction of a microsecond: one that finds it taken tries again for
// a microsecond or two (a few lines of other writers) before it sleeps, which saves the sleep and
// the wake-up of both threads.
void acquire(std::recursive_mutex& mutex) {
    constexpr int kTries = 32;
    for (int i = 0; i < kTries; ++i) {
        if (mutex.try_lock())
            return;
        Platform::cpuRelax();
        Platform::cpuRelax();
    }
    mutex.lock();
}

} // namespace

std::recursive_mutex& LogStreamState::lockForWriter() {
    acquire(owner->mutex_);
    if (holds++ == 0)
        holder.store(currentThread().id, std::memory_order_relaxed);
    return owner->mutex_;
}

void LogStreamState::writerDone() {
    try {
        owner->ostr().flush();
        owner->lineDone();
    } catch (...) {
        // A stream whose exception mask the writer set: the lock is released all the same.
    }
    noteFormat();
    if (--holds == 0)
        holder.store(0, std::memory_order_relaxed);
}

void LogStreamState::prepareThread() const {
    owner->prepareThread();
}

void LogStreamState::noteFormat() {
    const FormatState now = FormatState::of(owner->ostr());
    if (now != format) {
        format = now;
        formatGeneration.fetch_add(1, std::memory_order_release);
    }
}

void LogStreamState::copyFormatTo(LineBuffer& buffer) {
    if (buffer.holdsFormat(serial, formatGeneration.load(std::memory_order_acquire)))
        return;
    const std::lock_guard<std::recursive_mutex> lock(owner->mutex_);
    std::ostream& ostr = owner->ostr();
    FormatState::of(ostr).applyTo(buffer.stream());
    // Always imbued: comparing two locales may build their names, an allocation that passes by the
    // hooks.
    buffer.stream().imbue(ostr.getloc());
    buffer.markFormat(serial, formatGeneration.load(std::memory_order_relaxed));
}

void LogStreamState::takeFormatFrom(LineBuffer& buffer) {
    std::ostream& ostr = owner->ostr();
    const FormatState left = FormatState::of(buffer.stream());
    if (left != FormatState::of(ostr))
        left.applyTo(ostr);
    if (buffer.imbued())
        ostr.imbue(buffer.stream().getloc());
    noteFormat();
    buffer.markFormat(serial, formatGeneration.load(std::memory_order_relaxed));
}

void LogStreamState::take(std::uint32_t thread) {
    owner->mutex_.lock();
    forkTaker.store(thread, std::memory_order_relaxed);
}

bool LogStreamState::tryTake(std::uint32_t thread) {
    if (!owner->mutex_.try_lock())
        return false;
    forkTaker.store(thread, std::memory_order_relaxed);
    return true;
}

bool LogStreamState::release(std::uint32_t thread) {
    if (!takenBy(thread))
        return false;
    forkTaker.store(0, std::memory_order_relaxed);
    owner->mutex_.unlock();
    return true;
}

bool LogStreamState::heldBy(std::uint32_t thread) const {
    // Only that thread writes itself into holder.
    return holder.load(std::memory_order_relaxed) == thread;
}

bool LogStreamState::takenBy(std::uint32_t thread) const {
    // Only that thread writes itself into forkTaker.
    return forkTaker.load(std::memory_order_relaxed) == thread;
}

void LogStreamState::writeOutLines() const {
    try {
        owner->writeOut(false);
    } catch (...) {
        // std::cout with an exception mask of the program's: nothing may leave fork()
    }
}

// The lock the parent's thread held cannot be released by the child's (a recursive mutex knows its
// owner, and the child's thread is another), and no other thread lives on: it is made anew.
void LogStreamState::continueInChild(const ThreadID& forkingThread, std::uint32_t forkingId,
                                     const ThreadID& childThread, std::uint32_t childId) {
    const bool taken = takenBy(forkingId);
    std::recursive_mutex& mutex = owner->mutex_;
    ::new (static_cast<void*>(&mutex)) std::recursive_mutex();
    forkTaker.store(0, std::memory_order_relaxed);
    if (!heldBy(forkingId))
        holds = 0;
    holder.store(holds != 0 ? childId : 0, std::memory_order_relaxed);
    owner->continueAfterFork(taken, forkingThread, childThread);
    for (unsigned i = 0; i < holds; ++i)
        mutex.lock();
}

} // namespace Internal
} // namespace ZIR
