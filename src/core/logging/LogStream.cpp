#include <zir/core/logging/LogStream.h>

#include <zir/core/logging/DebuggerOstream.h>
#include <zir/core/logging/FilteringOutputStreambuf.h>
#include <zir/core/logging/LoggingInserter.h>
#include <zir/core/memory/ZIRAllocator.h>
#include <zir/core/memory/ZIRMemory.h>

#include <fstream>
#include <iostream>

namespace ZIR {
namespace Logging {

namespace {
// Large enough that a file target writes in few system calls; it comes from the library allocator,
// like every other block of the stream.
constexpr std::size_t kFileBufferSize = 64 * 1024;
} // namespace

LogStream::LogStream(const String& name)
    : pDebuggerStream_(nullptr), pTarget_(nullptr), pFileStream_(nullptr), pFilteringStream_(nullptr),
      mutex_(), name_(name), pFileBuffer_(nullptr) {
    try {
        if (name_ == "cout") {
            pTarget_ = &std::cout;
        } else if (name_ == "debugger") {
            pDebuggerStream_ = ZIR_NEW DebuggerOstream();
            pTarget_ = pDebuggerStream_;
        } else {
            pFileBuffer_ = ZIRAllocator<char>().allocate(kFileBufferSize);
            pFileStream_ = ZIR_NEW std::ofstream();
            pFileStream_->rdbuf()->pubsetbuf(pFileBuffer_, static_cast<std::streamsize>(kFileBufferSize));
            pFileStream_->open(name_.c_str(), std::ios_base::out);
            pTarget_ = pFileStream_;
        }
        pFilteringStream_ = ZIR_NEW FilteringOStream<LoggingInserter>(*pTarget_);
    } catch (...) {
        ZIR_DELETE(pDebuggerStream_);
        ZIR_DELETE(pFileStream_);
        if (pFileBuffer_ != nullptr)
            ZIRAllocator<char>().deallocate(pFileBuffer_, kFileBufferSize);
        throw;
    }
}

LogStream::~LogStream() {
    ZIR_DELETE(pDebuggerStream_);
    ZIR_DELETE(pFileStream_);
    ZIR_DELETE(pFilteringStream_);
    // Only now that the file is closed is its buffer free.
    if (pFileBuffer_ != nullptr)
        ZIRAllocator<char>().deallocate(pFileBuffer_, kFileBufferSize);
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

} // namespace Logging
} // namespace ZIR
