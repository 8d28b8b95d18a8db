#ifndef ZIR_CORE_LOGGING_LOGGINGINSERTER_H
#define ZIR_CORE_LOGGING_LOGGINGINSERTER_H

// LoggingInserter: the inserter of the log streams (see FilteringOutputStreambuf). It starts each
// line with the configured prefix items and the calling thread's indentation:
//     [thread id + " "] [date and time "YYYY/MM/DD hh:mm:ss" + " "] (indentation + 1) spaces, text
// With kDateTimeMs the date and time carry milliseconds, "YYYY/MM/DD hh:mm:ss.mmm" (in place of
// the plain form when both items are set).
// The prefix is written when a line's first character arrives (an empty line "\n" included), so a
// text ending in "\n" leaves no dangling prefix; none is written at indentation -1 or less. The
// very first character begins a line. The results of the prefix writes are ignored.
//
// Indentation is kept per thread (a thread without an entry has 0); entries are never removed.
// The inserter has no lock: its owner (LogStream) serialises every use, and setPrefixItems,
// getIndent, setIndent and the writes must all be made under that lock. Copies are deep.

#include <zir/core/ThreadID.h>
#include <zir/core/ZIRCoreExport.h>
#include <zir/core/memory/ZIRAllocator.h>

#include <atomic>
#include <functional>
#include <ios>
#include <map>
#include <streambuf>
#include <string_view>
#include <utility>

namespace ZIR {
namespace Logging {

class ZIR_CORE_EXPORT LoggingInserter {
public:
    // Prefix item bits; other bits have no effect.
    static constexpr unsigned int kDateTime = 1;
    static constexpr unsigned int kThreadId = 2;
    static constexpr unsigned int kDateTimeMs = 16;

    LoggingInserter();
    LoggingInserter(const LoggingInserter& other);
    LoggingInserter& operator=(const LoggingInserter& other);

    // Writes c to dest, preceded by the line prefix when c begins a line; returns dest.sputc(c).
    int operator()(std::streambuf& dest, int c);

    // The same as calling operator() for each of the n characters in order, stopping at the first
    // that dest refuses, but passing each run up to and including a "\n" to dest in one sputn.
    // Returns the number of characters dest took.
    std::streamsize write(std::streambuf& dest, const char* s, std::streamsize n);

    int getIndent() const;
    // Creates or overwrites the calling thread's entry; may throw what the allocator throws.
    void setIndent(int indent);
    // Adds bits (bitwise OR); items are never removed.
    void setPrefixItems(unsigned int items);

private:
    // A stream makes a thread's entry before it takes its lock (LogStream::prepareThread).
    friend class LogStream;

    using IndentMap =
        std::map<ThreadID, int, std::less<ThreadID>, ZIRAllocator<std::pair<const ThreadID, int>>>;

    // The current local date and time as "YYYY/MM/DD hh:mm:ss", with ".mmm" (milliseconds) when
    // asked: the calling thread's cached text, valid until the thread's next call.
    static std::string_view getTimeAsString(bool withMilliseconds);

    void writePrefix(std::streambuf& dest) const;

    bool bAtLineStart_;
    IndentMap indents_;
    // Added to under the log manager's mutex while writers read it under the stream's: atomic.
    std::atomic<unsigned int> prefixItems_;
};

} // namespace Logging
} // namespace ZIR

#endif
