#include <zir/core/logging/LoggingInserter.h>

#include "core/CurrentThread.h"

#include <cstdio>
#include <cstring>
#include <ctime>

namespace ZIR {
namespace Logging {

namespace {

// The date text of the calling thread, renewed when the second changes.
struct DateText {
    std::time_t second;
    bool valid;
    unsigned char length;
    char text[48];
};

thread_local DateText tlsDateText = {0, false, 0, {}};

const DateText& currentDateText() {
    DateText& cache = tlsDateText;
    const std::time_t now = std::time(nullptr);
    if (cache.valid && cache.second == now)
        return cache;
    std::tm local;
    ::tzset(); // localtime_r alone would keep the zone of the first conversion
    if (::localtime_r(&now, &local) == nullptr && ::gmtime_r(&now, &local) == nullptr)
        std::memset(&local, 0, sizeof local);
    const int n = std::snprintf(cache.text, sizeof cache.text, "%lld/%02d/%02d %02d:%02d:%02d",
                                static_cast<long long>(local.tm_year) + 1900, local.tm_mon + 1, local.tm_mday,
                                local.tm_hour, local.tm_min, local.tm_sec);
    cache.length = static_cast<unsigned char>(n > 0 && n < static_cast<int>(sizeof cache.text) ? n : 0);
    cache.second = now;
    cache.valid = true;
    return cache;
}

} // namespace

LoggingInserter::LoggingInserter() : bAtLineStart_(true), indents_(), prefixItems_(0) {}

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
    std::streamsize done = 0;
    while (done < n) {
        if (bAtLineStart_)
            writePrefix(dest);
        const char* run = s + done;
        const void* newline = std::memchr(run, '\n', static_cast<std::size_t>(n - done));
        const std::streamsize length =
            newline != nullptr ? static_cast<const char*>(newline) - run + 1 : n - done;
        const std::streamsize taken = dest.sputn(run, length);
        if (taken < length) {
            // One character at a time would have stopped at the refused one, with the line state
            // that character gives.
            bAtLineStart_ = taken >= 0 && run[taken] == '\n';
            return done + (taken > 0 ? taken : 0);
        }
        bAtLineStart_ = newline != nullptr;
        done += length;
    }
    return done;
}

int LoggingInserter::getIndent() const {
    const IndentMap::const_iterator it = indents_.find(ThreadID());
    return it != indents_.end() ? it->second : 0;
}

void LoggingInserter::setIndent(int indent) {
    indents_[ThreadID()] = indent;
}

void LoggingInserter::setPrefixItems(unsigned int items) {
    prefixItems_.fetch_or(items, std::memory_order_relaxed);
}

String LoggingInserter::getTimeAsString() {
    const DateText& date = currentDateText();
    return String(date.text, date.length);
}

void LoggingInserter::writePrefix(std::streambuf& dest) const {
    char prefix[128];
    std::size_t length = 0;
    const unsigned int items = prefixItems_.load(std::memory_order_relaxed);
    if ((items & kThreadId) != 0) {
        const Internal::CurrentThread& thread = Internal::currentThread();
        std::memcpy(prefix, thread.text, thread.length);
        length = thread.length;
        prefix[length++] = ' ';
    }
    if ((items & kDateTime) != 0) {
        const DateText& date = currentDateText();
        std::memcpy(prefix + length, date.text, date.length);
        length += date.length;
        prefix[length++] = ' ';
    }
    long long spaces = static_cast<long long>(getIndent()) + 1;
    while (spaces > 0) {
        const std::size_t room = sizeof prefix - length;
        const std::size_t run =
            spaces < static_cast<long long>(room) ? static_cast<std::size_t>(spaces) : room;
        std::memset(prefix + length, ' ', run);
        length += run;
        spaces -= static_cast<long long>(run);
        if (spaces > 0) {
            dest.sputn(prefix, static_cast<std::streamsize>(length));
            length = 0;
        }
    }
    if (length > 0)
        dest.sputn(prefix, static_cast<std::streamsize>(length));
}

} // namespace Logging
} // namespace ZIR
