// The operating-system layer on Windows: the Win32 calls and the C runtime's descriptor files.

#include "core/platform/Platform.h"

#include <windows.h>

#include <fcntl.h>
#include <io.h>
#include <share.h>
#include <sys/stat.h>

#include <climits>
#include <cstdint>
#include <cstdlib>
#include <ctime>

// The library asks for no per-thread notifications and does no work of its own at load or unload.
extern "C" BOOL WINAPI DllMain(HINSTANCE module, DWORD reason, LPVOID) {
    if (reason == DLL_PROCESS_ATTACH)
        static_cast<void>(::DisableThreadLibraryCalls(module)); // refused for a module with static TLS
    return TRUE;
}

namespace ZIR {
namespace Internal {
namespace Platform {

bool isDebuggerPresent() {
    return ::IsDebuggerPresent() != FALSE;
}

void outputDebugString(const char* text) {
    ::OutputDebugStringA(text);
}

std::uint32_t queryCurrentThreadId() {
    return static_cast<std::uint32_t>(::GetCurrentThreadId());
}

// Windows has no fork: there is nothing to run around one, and nothing refuses.
bool registerForkHandlers(void (*)(), void (*)(), void (*)()) {
    return true;
}

// Binary mode (no "\n" becomes "\r\n"), shared for reading and writing with other processes, not
// inherited by child processes.
int openFileForWriting(const char* path, bool truncate) {
    const int flags = _O_WRONLY | _O_CREAT | _O_BINARY | _O_NOINHERIT | (truncate ? _O_TRUNC : 0);
    int fd = -1;
    if (::_sopen_s(&fd, path, flags, _SH_DENYNO, _S_IREAD | _S_IWRITE) != 0)
        return -1;
    return fd;
}

bool truncateFile(int fd) {
    return ::_chsize_s(fd, 0) == 0;
}

long writeFile(int fd, const void* data, std::size_t size) {
    const unsigned int chunk = size > static_cast<std::size_t>(INT_MAX) ? static_cast<unsigned int>(INT_MAX)
                                                                        : static_cast<unsigned int>(size);
    const int n = ::_write(fd, data, chunk);
    return n < 0 ? -1 : static_cast<long>(n);
}

void closeFile(int fd) {
    static_cast<void>(::_close(fd));
}

long long queryPerformanceCounter() {
    LARGE_INTEGER value;
    ::QueryPerformanceCounter(&value); // cannot fail on Windows XP and later
    return static_cast<long long>(value.QuadPart);
}

long long queryPerformanceFrequency() {
    LARGE_INTEGER value;
    return ::QueryPerformanceFrequency(&value) != FALSE ? static_cast<long long>(value.QuadPart) : 0;
}

std::time_t calendarTime() {
    return std::time(nullptr);
}

CalendarTimeMs calendarTimeMs() {
    // 100-nanosecond intervals since 1 January 1601; 1 January 1970 is 11644473600 s later.
    FILETIME now;
    ::GetSystemTimePreciseAsFileTime(&now);
    const std::uint64_t ticks = (static_cast<std::uint64_t>(now.dwHighDateTime) << 32) | now.dwLowDateTime;
    const std::uint64_t ms = ticks / 10000u - 11644473600000ull;
    return CalendarTimeMs{static_cast<std::time_t>(ms / 1000u), static_cast<int>(ms % 1000u)};
}

bool localTime(std::time_t t, std::tm& local) {
    ::_tzset(); // the zone of TZ as it is now, else the system's
    return ::localtime_s(&local, &t) == 0 || ::gmtime_s(&local, &t) == 0;
}

// The system records each region's length: the release needs the base alone. A region has at
// least one byte, so that every request gets a base of its own.
void* allocateExecutableMemory(std::size_t size) {
    return ::VirtualAlloc(nullptr, size != 0 ? size : 1, MEM_COMMIT, PAGE_EXECUTE_READWRITE);
}

void releaseExecutableMemory(void* base) {
    if (base != nullptr)
        static_cast<void>(::VirtualFree(base, 0, MEM_RELEASE));
}

} // namespace Platform
} // namespace Internal
} // namespace ZIR
