// The platform layer on Linux: threads, files, clocks, fork handlers, executable memory, debugger.

#include "core/platform/Platform.h"

#include <fcntl.h>
#include <pthread.h>
#include <sys/mman.h>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

namespace ZIR {
namespace Internal {
namespace Platform {

namespace {
std::size_t pageSize() {
    const long page = ::sysconf(_SC_PAGESIZE);
    return page > 0 ? static_cast<std::size_t>(page) : 4096;
}
} // namespace

bool isDebuggerPresent() {
    // A non-zero TracerPid in /proc/self/status means a tracer (a debugger) is attached.
    std::FILE* status = std::fopen("/proc/self/status", "r");
    if (status == nullptr)
        return false;
    char line[256];
    bool traced = false;
    while (std::fgets(line, sizeof line, status) != nullptr) {
        if (std::strncmp(line, "TracerPid:", 10) == 0) {
            traced = std::strtol(line + 10, nullptr, 10) != 0;
            break;
        }
    }
    static_cast<void>(std::fclose(status)); // read only: nothing is lost if closing fails
    return traced;
}

void outputDebugString(const char* text) {
    // Unbuffered standard error: what a debugger session shows of the process.
    const std::size_t length = std::strlen(text);
    std::size_t written = 0;
    while (written < length) {
        const ssize_t n = ::write(STDERR_FILENO, text + written, length - written);
        if (n <= 0)
            return;
        written += static_cast<std::size_t>(n);
    }
}

std::uint32_t queryCurrentThreadId() {
    return static_cast<std::uint32_t>(::syscall(SYS_gettid));
}

bool registerForkHandlers(void (*prepare)(), void (*parent)(), void (*child)()) {
    return ::pthread_atfork(prepare, parent, child) == 0;
}

int openFileForWriting(const char* path, bool truncate) {
    const int flags = O_WRONLY | O_CREAT | O_CLOEXEC | (truncate ? O_TRUNC : 0);
    int fd;
    do {
        fd = ::open(path, flags, 0666);
    } while (fd < 0 && errno == EINTR);
    return fd;
}

bool truncateFile(int fd) {
    int result;
    do {
        result = ::ftruncate(fd, 0);
    } while (result != 0 && errno == EINTR);
    return result == 0;
}

long writeFile(int fd, const void* data, std::size_t size) {
    ssize_t n;
    do {
        n = ::write(fd, data, size);
    } while (n < 0 && errno == EINTR);
    return n < 0 ? -1 : static_cast<long>(n);
}

void closeFile(int fd) {
    // Linux releases the descriptor even when close reports an error: it is never retried.
    static_cast<void>(::close(fd));
}

long long queryPerformanceCounter() {
    timespec ts;
    ::clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<long long>(ts.tv_sec) * 1000000000LL + ts.tv_nsec;
}

long long queryPerformanceFrequency() {
    timespec ts;
    return ::clock_getres(CLOCK_MONOTONIC, &ts) == 0 ? 1000000000LL : 0;
}

std::time_t calendarTime() {
    return std::time(nullptr);
}

CalendarTimeMs calendarTimeMs() {
    timespec ts;
    ::clock_gettime(CLOCK_REALTIME, &ts);
    return CalendarTimeMs{ts.tv_sec, static_cast<int>(ts.tv_nsec / 1000000)};
}

bool localTime(std::time_t t, std::tm& local) {
    ::tzset(); // localtime_r alone would keep the zone of the first conversion
    return ::localtime_r(&t, &local) != nullptr || ::gmtime_r(&t, &local) != nullptr;
}

// The region's length is kept in a header page in front of the base that callers see, so that
// the base stays page-aligned and the release needs no record of its own.
void* allocateExecutableMemory(std::size_t size) {
    const std::size_t page = pageSize();
    if (size > SIZE_MAX - 2 * page)
        return nullptr;
    const std::size_t total = page + size;
    void* region =
        ::mmap(nullptr, total, PROT_READ | PROT_WRITE | PROT_EXEC, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (region == MAP_FAILED)
        return nullptr;
    std::memcpy(region, &total, sizeof total);
    return static_cast<char*>(region) + page;
}

void releaseExecutableMemory(void* base) {
    if (base == nullptr)
        return;
    char* region = static_cast<char*>(base) - pageSize();
    std::size_t total;
    std::memcpy(&total, region, sizeof total);
    ::munmap(region, total);
}

} // namespace Platform
} // namespace Internal
} // namespace ZIR
