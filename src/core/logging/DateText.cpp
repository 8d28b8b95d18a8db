// DateText: the date and time text of the log line prefix, formatted and cached per thread and second.

#include "core/logging/DateText.h"

#include <cstdio>
#include <cstring>

namespace ZIR {
namespace Internal {

namespace {

struct SecondText {
    std::time_t second;
    bool valid;
    unsigned char length;
    char text[kDateTextCapacity];
};

thread_local SecondText tlsSecondText = {0, false, 0, {}};
// The last text with milliseconds: the second's text and ".mmm".
thread_local char tlsDateTextMs[kDateTextCapacity] = {};

} // namespace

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

namespace {

// Out of line: a line in the second already converted (nearly every line) then returns the cached
// text without setting up the conversion's frame.
[[gnu::noinline]] void convertSecond(SecondText& cache, std::time_t now) {
    std::tm local;
    if (!Internal::Platform::localTime(now, local))
        std::memset(&local, 0, sizeof local);
    cache.length = static_cast<unsigned char>(formatDateTime(local, cache.text));
    cache.second = now;
    cache.valid = true;
}

} // namespace

std::string_view dateTextAt(std::time_t now) {
    SecondText& cache = tlsSecondText;
    if (!cache.valid || cache.second != now)
        convertSecond(cache, now);
    return std::string_view(cache.text, cache.length);
}

std::string_view dateTextMsAt(const Internal::Platform::CalendarTimeMs& now) {
    const std::string_view second = dateTextAt(now.seconds);
    char(&text)[kDateTextCapacity] = tlsDateTextMs;
    std::memcpy(text, second.data(), second.size());
    return std::string_view(text, appendMilliseconds(text, second.size(), now.milliseconds));
}

std::string_view currentDateText(bool withMilliseconds) {
    return withMilliseconds ? dateTextMsAt(Internal::Platform::calendarTimeMs())
                            : dateTextAt(Internal::Platform::calendarTime());
}

} // namespace Internal
} // namespace ZIR
