#include "core/PerThreadCache.h"

#include "core/logging/LinePrefix.h"
#include "core/platform/Platform.h"

#include <cstring>

namespace ZIR {
namespace Internal {

namespace {

thread_local CurrentThread tlsCurrentThread = {0, 0, {}};

struct DateText {
    std::time_t second;
    bool valid;
    unsigned char length;
    char text[kDateTextCapacity];
};

thread_local DateText tlsDateText = {0, false, 0, {}};

void forgetThreadAfterFork() {
    tlsCurrentThread.id = 0;
}

void fill(CurrentThread& entry) {
    // Registered on first use: loading the library does no work of its own.
    static const bool forkHandlerRegistered =
        Platform::registerForkHandlers(nullptr, nullptr, &forgetThreadAfterFork);
    static_cast<void>(forkHandlerRegistered);
    const std::uint32_t id = Platform::queryCurrentThreadId();
    char reversed[sizeof entry.digits];
    unsigned char count = 0;
    std::uint32_t rest = id;
    do {
        reversed[count++] = static_cast<char>('0' + rest % 10);
        rest /= 10;
    } while (rest != 0);
    for (unsigned char i = 0; i < count; ++i)
        entry.digits[i] = reversed[count - 1 - i];
    entry.length = count;
    entry.id = id;
}

} // namespace

const CurrentThread& currentThread() {
    CurrentThread& entry = tlsCurrentThread;
    if (entry.id == 0)
        fill(entry);
    return entry;
}

std::string_view dateTextAt(std::time_t now) {
    DateText& cache = tlsDateText;
    if (!cache.valid || cache.second != now) {
        std::tm local;
        if (!Platform::localTime(now, local))
            std::memset(&local, 0, sizeof local);
        cache.length = static_cast<unsigned char>(formatDateTime(local, cache.text));
        cache.second = now;
        cache.valid = true;
    }
    return std::string_view(cache.text, cache.length);
}

std::string_view currentDateText() {
    return dateTextAt(Platform::calendarTime());
}

} // namespace Internal
} // namespace ZIR
