// LogFile: the file of a file target, written by the library through a buffer of its own.
#ifndef ZIR_SRC_CORE_LOGGING_LOGFILE_H
#define ZIR_SRC_CORE_LOGGING_LOGFILE_H

// A stream buffer over a file descriptor with a buffer of kBufferSize bytes from the library
// allocator, taken only once the file is open: a file that cannot be opened holds no buffer and
// refuses every character.
//
// Text leaves the buffer in system writes. When the buffer is full, its complete lines go out and
// an unfinished line stays (a line longer than the buffer goes out in pieces), so that two
// processes sharing the file (after fork) do not tear each other's lines. A write the system
// takes only in part, or refuses (a full disk), keeps exactly the bytes not yet written, in
// order: they go out with the next attempt, and no byte ever reaches the file twice. While the
// buffer cannot be emptied, characters that do not fit are refused (the stream writing to it
// enters its bad state); once the system takes writes again, the next character or writeOut
// empties it. A write interrupted by a signal is retried.
//
// Not locked: the owner (LogStream) serialises every use under its lock.

#include <cstddef>
#include <ostream>
#include <streambuf>

namespace ZIR {
namespace Internal {

class LogFile : public std::streambuf {
public:
    static constexpr std::size_t kBufferSize = 64 * 1024;

    // Opens path for writing, creating the file when it is missing; with truncate an existing file
    // is emptied. Throws what the allocator throws (the file is closed again then).
    LogFile(const char* path, bool truncate);
    // Writes out what is pending, releases the buffer and closes the file.
    ~LogFile() override;

    LogFile(const LogFile&) = delete;
    LogFile& operator=(const LogFile&) = delete;

    bool isOpen() const { return fd_ >= 0; }
    // An output stream over this buffer (the destination of the target's filtering stream).
    std::ostream& stream() { return stream_; }

    // Empties the file; for a file opened without truncation, before anything is written to it.
    void truncate() const;
    // Writes out the pending complete lines (up to the last "\n"), or everything. False when the
    // system refused part of it; what it did not take stays pending.
    bool writeOutLines();
    bool writeOutAll();
    // The number of bytes waiting in the buffer.
    std::size_t pending() const;
    // Forgets the bytes waiting in the buffer, or only its complete lines, keeping the unfinished
    // line after them (a child after fork: those bytes are the parent's to write; a line the child's
    // thread was writing is its own copy).
    void discardPending();
    void discardCompleteLines();

protected:
    int_type overflow(int_type c) override;
    std::streamsize xsputn(const char_type* s, std::streamsize n) override;
    int sync() override;

private:
    // The pending bytes up to and including the last "\n" (0 when there is none).
    std::size_t completeLines() const;
    // Writes the first count pending bytes and moves what was not written to the front.
    bool writeOut(std::size_t count);
    // Forgets the first count pending bytes, moving the rest to the front.
    void dropFront(std::size_t count);

    int fd_;
    char* buffer_;
    std::ostream stream_;
};

} // namespace Internal
} // namespace ZIR

#endif
