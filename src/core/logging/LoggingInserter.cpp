// LoggingInserter: the filter that starts each line with its prefix and indentation.

#include <zir/core/logging/LoggingInserter.h>

#include "core/CurrentThread.h"
#include "core/logging/DateText.h"
#include "core/logging/IndentTable.h"
#include "core/logging/LinePrefix.h"
#include "core/logging/LineStart.h"

#include <type_traits>

namespace ZIR {
namespace Logging {

// Passes characters on to a destination buffer and puts a prefix before the first character of
// each line. Single characters and blocks share one line-start flag, so a line may arrive in
// pieces through either path and still gets one prefix. The prefix is written when the next
// character arrives, not at the newline, so its time and indentation belong to that moment, and an
// empty line gets one too.
LoggingInserter::LoggingInserter() : bAtLineStart_(true), indents_(), prefixItems_(0) {
    static_assert(std::is_same<IndentMap, Internal::IndentMap>::value,
                  "the inserter's table is the one IndentTable.h works on");
}

// The atomic item set cannot be copied as a member, so its value is loaded; the copy also
// continues mid-line if the source was mid-line.
LoggingInserter::LoggingInserter(const LoggingInserter& other)
    : bAtLineStart_(other.bAtLineStart_), indents_(other.indents_),
      prefixItems_(other.prefixItems_.load(std::memory_order_relaxed)) {}

LoggingInserter& LoggingInserter::operator=(const LoggingInserter& other) {
    indents_ = other.indents_;
    bAtLineStart_ = other.bAtLineStart_;
    prefixItems_.store(other.prefixItems_.load(std::memory_order_relaxed), std::memory_order_relaxed);
    return *this;
}

int LoggingInserter::operator()(std::streambuf& dest, int c) {
    if (bAtLineStart_)
        writePrefix(dest);
    bAtLineStart_ = c == '\n';
    return dest.sputc(std::streambuf::traits_type::to_char_type(c));
}

std::streamsize LoggingInserter::write(std::streambuf& dest, const char* s, std::streamsize n) {
    std::size_t done = 0;
    const std::size_t total = static_cast<std::size_t>(n);
    while (done < total) {
        if (bAtLineStart_)
            writePrefix(dest);
        // A run must not reach past a newline, because a prefix can only go in between runs.
        const char* run = s + done;
        const std::size_t length = Internal::lineRun(run, total - done);
        const std::streamsize accepted = dest.sputn(run, static_cast<std::streamsize>(length));
        const std::size_t taken = accepted > 0 ? static_cast<std::size_t>(accepted) : 0;
        bAtLineStart_ = Internal::atLineStartAfter(run, length, taken);
        // Counts characters of s alone, so prefix text never inflates the result; a short write
        // ends the loop and returns what was taken so far.
        done += taken;
        if (taken < length)
            break;
    }
    return static_cast<std::streamsize>(done);
}

int LoggingInserter::getIndent() const {
    return Internal::indentOf(indents_, ThreadID());
}

void LoggingInserter::setIndent(int indent) {
    Internal::setIndentOf(indents_, ThreadID(), indent);
}

void LoggingInserter::setPrefixItems(unsigned int items) {
    // Adds to the items already set and clears none.
    prefixItems_.fetch_or(items, std::memory_order_relaxed);
}

std::string_view LoggingInserter::getTimeAsString(bool withMilliseconds) {
    return Internal::currentDateText(withMilliseconds);
}

void LoggingInserter::writePrefix(std::streambuf& dest) const {
    const unsigned int items = prefixItems_.load(std::memory_order_relaxed);
    Internal::LinePrefixWriter prefix(dest);
    if ((items & kThreadId) != 0)
        prefix.item(Internal::currentThread().text());
    // Either flag yields a single time item, with milliseconds if both are set.
    if ((items & (kDateTime | kDateTimeMs)) != 0)
        prefix.item(getTimeAsString((items & kDateTimeMs) != 0));
    prefix.finish(getIndent());
}

} // namespace Logging
} // namespace ZIR
