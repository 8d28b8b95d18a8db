// LogFile: the file of a file target, written by the library through a buffer of its own.

#include "core/logging/LogFile.h"

#include <zir/core/memory/ZIRAllocator.h>

#include "core/logging/LineStart.h"
#include "core/platform/Platform.h"

#include <algorithm>
#include <cstring>

namespace ZIR {
namespace Internal {

LogFile::LogFile(const char* path, bool truncate)
    : fd_(Internal::Platform::openFileForWriting(path, truncate)), buffer_(nullptr), stream_(this) {
    if (fd_ < 0)
        return;
    try {
        buffer_ = ZIRAllocator<char>().allocate(kBufferSize);
    } catch (...) {
        Internal::Platform::closeFile(fd_);
        throw;
    }
    setp(buffer_, buffer_ + kBufferSize);
}

LogFile::~LogFile() {
    if (fd_ < 0)
        return;
    writeOutAll(); // what the system refuses now is lost with the buffer
    setp(nullptr, nullptr);
    ZIRAllocator<char>().deallocate(buffer_, kBufferSize);
    Internal::Platform::closeFile(fd_);
}

void LogFile::truncate() const {
    if (fd_ >= 0)
        static_cast<void>(Internal::Platform::truncateFile(fd_)); // a pipe or a device has nothing to empty
}

std::size_t LogFile::pending() const {
    return static_cast<std::size_t>(pptr() - pbase());
}

void LogFile::discardPending() {
    if (buffer_ != nullptr)
        setp(buffer_, buffer_ + kBufferSize);
}

void LogFile::discardCompleteLines() {
    dropFront(completeLines());
}

void LogFile::dropFront(std::size_t count) {
    if (count == 0)
        return;
    const std::size_t waiting = pending();
    std::memmove(buffer_, buffer_ + count, waiting - count);
    setp(buffer_, buffer_ + kBufferSize);
    pbump(static_cast<int>(waiting - count));
}

std::size_t LogFile::completeLines() const {
    return throughLastNewline(pbase(), pending());
}

bool LogFile::writeOutLines() {
    return writeOut(completeLines());
}

bool LogFile::writeOutAll() {
    return writeOut(pending());
}

bool LogFile::writeOut(std::size_t count) {
    if (fd_ < 0)
        return false;
    if (count == 0)
        return true;
    std::size_t written = 0;
    bool ok = true;
    while (written < count) {
        const long n = Internal::Platform::writeFile(fd_, buffer_ + written, count - written);
        if (n <= 0) {
            ok = false;
            break;
        }
        written += static_cast<std::size_t>(n);
    }
    dropFront(written);
    return ok;
}

LogFile::int_type LogFile::overflow(int_type c) {
    // An eof argument carries no character and only asks for a flush; not_eof makes the success
    // value differ from eof.
    if (traits_type::eq_int_type(c, traits_type::eof()))
        return writeOutAll() ? traits_type::not_eof(c) : traits_type::eof();
    if (fd_ < 0)
        return traits_type::eof();
    if (pptr() == epptr()) {
        // The complete lines; a buffer that holds a single unfinished line goes out whole.
        const std::size_t lines = completeLines();
        // The result is ignored because a partial write may still make room, which the next check
        // tests. In a full buffer of 65536 bytes with its last newline at offset 65000, 65001
        // bytes go out and 535 stay.
        writeOut(lines != 0 ? lines : pending());
        if (pptr() == epptr())
            return traits_type::eof();
    }
    *pptr() = traits_type::to_char_type(c);
    pbump(1);
    return c;
}

// What fits is copied at once (every line of a log arrives here in a few runs); the rest goes one
// buffer at a time through overflow, which empties the buffer.
std::streamsize LogFile::xsputn(const char_type* s, std::streamsize n) {
    if (n <= epptr() - pptr()) {
        std::memcpy(pptr(), s, static_cast<std::size_t>(n));
        pbump(static_cast<int>(n));
        return n;
    }
    std::streamsize done = 0;
    while (done < n) {
        const std::streamsize room = epptr() - pptr();
        if (room > 0) {
            const std::streamsize run = std::min(room, n - done);
            std::memcpy(pptr(), s + done, static_cast<std::size_t>(run));
            pbump(static_cast<int>(run));
            done += run;
        } else if (traits_type::eq_int_type(overflow(traits_type::to_int_type(s[done])),
                                            traits_type::eof())) {
            break;
        } else {
            // overflow has already stored s[done], so only the count moves on.
            ++done;
        }
    }
    return done;
}

int LogFile::sync() {
    return writeOutAll() ? 0 : -1;
}

} // namespace Internal
} // namespace ZIR
