// The per-thread caches of the log line path: thread identity, date text, stream and query marks.

#include "core/PerThreadCache.h"

#include "core/logging/LinePrefix.h"
#include "core/platform/Platform.h"

#include <charconv>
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
// The last text with milliseconds: the second's text and ".mmm".
thread_local char tlsDateTextMs[kDateTextCapacity] = {};

// The streams with this thread's indentation entry; 0 is no stream. The last one found is first.
struct IndentEntries {
    static constexpr unsigned kCount = 8;
    std::uint64_t serials[kCount];
    unsigned next;
};

thread_local IndentEntries tlsIndentEntries = {{}, 0};

struct FirstQueries {
    unsigned count;
    unsigned indices[FirstQueryScope::kDepth];
};

thread_local FirstQueries tlsFirstQueries = {0, {}};

// Runs on the child's only thread, the one that forked, so it clears the right thread_local
// copies; the date text stays, since it holds no identity.
void forgetThreadAfterFork() {
    tlsCurrentThread.id = 0;
    tlsIndentEntries = IndentEntries{{}, 0};
}

void fill(CurrentThread& entry) {
    registerThreadForkHandler();
    const std::uint32_t id = Internal::Platform::queryCurrentThreadId();
    const std::to_chars_result end = std::to_chars(entry.digits, entry.digits + sizeof entry.digits, id);
    entry.length = static_cast<unsigned char>(end.ptr - entry.digits);
    entry.id = id;
}

} // namespace

// Registered on first use: loading the library does no work of its own.
void registerThreadForkHandler() {
    static const bool registered =
        Internal::Platform::registerForkHandlers(nullptr, nullptr, &forgetThreadAfterFork);
    static_cast<void>(registered);
}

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
        if (!Internal::Platform::localTime(now, local))
            std::memset(&local, 0, sizeof local);
        cache.length = static_cast<unsigned char>(formatDateTime(local, cache.text));
        cache.second = now;
        cache.valid = true;
    }
    return std::string_view(cache.text, cache.length);
}

std::string_view currentDateText() {
    return dateTextAt(Internal::Platform::calendarTime());
}

std::string_view dateTextMsAt(const Internal::Platform::CalendarTimeMs& now) {
    const std::string_view second = dateTextAt(now.seconds);
    char(&text)[kDateTextCapacity] = tlsDateTextMs;
    std::memcpy(text, second.data(), second.size());
    return std::string_view(text, appendMilliseconds(text, second.size(), now.milliseconds));
}

std::string_view currentDateTextMs() {
    return dateTextMsAt(Internal::Platform::calendarTimeMs());
}

bool knowsIndentEntry(std::uint64_t streamSerial) {
    const IndentEntries& entries = tlsIndentEntries;
    for (std::uint64_t serial : entries.serials)
        if (serial == streamSerial)
            return true;
    return false;
}

void noteIndentEntry(std::uint64_t streamSerial) {
    registerThreadForkHandler();
    IndentEntries& entries = tlsIndentEntries;
    entries.serials[entries.next] = streamSerial;
    // Rotates through the slots: with 8 of them, the ninth serial noted overwrites the first.
    entries.next = (entries.next + 1) % IndentEntries::kCount;
}

FirstQueryScope::FirstQueryScope(unsigned index) : entered_(false) {
    FirstQueries& queries = tlsFirstQueries;
    // Returning early leaves entered_ false, so the destructor removes nothing: with 3 and 5
    // marked, another 3 leaves {3, 5}.
    for (unsigned i = 0; i < queries.count; ++i)
        if (queries.indices[i] == index)
            return;
    if (queries.count == kDepth)
        return;
    queries.indices[queries.count++] = index;
    entered_ = true;
}

FirstQueryScope::~FirstQueryScope() {
    // Scopes on a thread end in reverse order, so the last entry is this one's.
    if (entered_)
        --tlsFirstQueries.count;
}

} // namespace Internal
} // namespace ZIR
