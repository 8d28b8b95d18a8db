// The start of a log line: the prefix items, the date text and the indentation.

#include "core/logging/LinePrefix.h"

#include <cstdio>
#include <cstring>

namespace ZIR {
namespace Internal {

std::size_t formatDateTime(const std::tm& t, char (&text)[kDateTextCapacity]) {
    // The widest text: an 11-character year and five 11-character fields with their separators.
    static_assert(kDateTextCapacity > 11 + 5 * (11 + 1) + 4, "room for every std::tm and milliseconds");
    // In long long, so that no field overflows on its way (tm_mon + 1 of INT_MAX).
    const int n =
        std::snprintf(text, sizeof text, "%lld/%02lld/%02lld %02lld:%02lld:%02lld",
                      static_cast<long long>(t.tm_year) + 1900, static_cast<long long>(t.tm_mon) + 1,
                      static_cast<long long>(t.tm_mday), static_cast<long long>(t.tm_hour),
                      static_cast<long long>(t.tm_min), static_cast<long long>(t.tm_sec));
    if (n <= 0 || static_cast<std::size_t>(n) >= sizeof text) {
        text[0] = '\0';
        return 0;
    }
    return static_cast<std::size_t>(n);
}

std::size_t appendMilliseconds(char (&text)[kDateTextCapacity], std::size_t length, int milliseconds) {
    const unsigned ms = milliseconds < 0     ? 0u
                        : milliseconds > 999 ? 999u
                                             : static_cast<unsigned>(milliseconds);
    text[length] = '.';
    text[length + 1] = static_cast<char>('0' + ms / 100);
    text[length + 2] = static_cast<char>('0' + ms / 10 % 10);
    text[length + 3] = static_cast<char>('0' + ms % 10);
    text[length + 4] = '\0';
    return length + 4;
}

void LinePrefixWriter::item(std::string_view text) {
    append(text.data(), text.size());
    append(" ", 1);
}

void LinePrefixWriter::finish(int indent) {
    long long spaces = static_cast<long long>(indent) + 1;
    while (spaces > 0) {
        if (length_ == sizeof buffer_)
            flush();
        const std::size_t room = sizeof buffer_ - length_;
        const std::size_t run =
            spaces < static_cast<long long>(room) ? static_cast<std::size_t>(spaces) : room;
        std::memset(buffer_ + length_, ' ', run);
        length_ += run;
        spaces -= static_cast<long long>(run);
    }
    flush();
}

void LinePrefixWriter::append(const char* text, std::size_t length) {
    if (length > sizeof buffer_ - length_) {
        flush();
        if (length > sizeof buffer_) {
            dest_.sputn(text, static_cast<std::streamsize>(length));
            return;
        }
    }
    std::memcpy(buffer_ + length_, text, length);
    length_ += length;
}

void LinePrefixWriter::flush() {
    if (length_ > 0)
        dest_.sputn(buffer_, static_cast<std::streamsize>(length_));
    length_ = 0;
}

} // namespace Internal
} // namespace ZIR
