// LogStream: one output target of the logs, with its filtering stream, lock and line state.

#include <zir/core/logging/LogStream.h>

#include <zir/core/ThreadID.h>
#include <zir/core/logging/DebuggerOstream.h>
#include <zir/core/logging/FilteringOutputStreambuf.h>
#include <zir/core/logging/LoggingInserter.h>
#include <zir/core/memory/ZIRMemory.h>

#include "core/logging/IndentTable.h"
#include "core/logging/LogFile.h"
#include "core/logging/LogStreamState.h"
#include "core/logging/NumberFacet.h"

#include <atomic>
#include <cstdint>
#include <iostream>
#include <locale>
#include <new>

namespace ZIR {
namespace Logging {

namespace {
std::atomic<std::uint64_t> lastSerial{0};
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
        pFilteringStream_ = ZIR_NEW FilteringOStream<LoggingInserter>(*pTarget_);
        // Numbers through the library's own facet, unless the program chose another locale.
        if (std::locale() == std::locale::classic())
            pFilteringStream_->imbue(Internal::logStreamLocale());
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

// A stream that was not taken: its thread was in the middle of a line, of a change of the
// indentation table or of the file's buffer. The child starts a line, with no bytes of the
// parent's (the parent writes them) and an empty table (the old one is left to the copy of the
// parent's memory, as the parent's other threads' blocks are).
void LogStream::continueAfterFork(bool taken, const ThreadID& forkingThread, const ThreadID& childThread) {
    LoggingInserter& inserter = pFilteringStream_->inserter();
    if (taken) {
        Internal::moveEntry(inserter.indents_, forkingThread, childThread);
        return;
    }
    if (pFile_ != nullptr)
        pFile_->discardPending();
    inserter.bAtLineStart_ = true;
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
} // namespace ZIR
