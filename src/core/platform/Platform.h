// The operating-system and processor services the library calls, in terms that name no system.
//
// The build compiles one source for the system (PlatformLinux.cpp) and one for the processor
// (ProcessorX86_64.cpp, ProcessorOther.cpp); no other source of the library calls the system
// directly. Nothing here is exported.
//
// The re-entrant mutex of the logging subsystem is the standard library's std::recursive_mutex,
// which every system supplies; it is a member of public classes and so stays theirs.
#ifndef ZIR_SRC_CORE_PLATFORM_PLATFORM_H
#define ZIR_SRC_CORE_PLATFORM_PLATFORM_H

#include <cstddef>
#include <cstdint>
#include <ctime>

namespace ZIR {
namespace Internal {
namespace Platform {

// ---- debugger ---------------------------------------------------------------------------------

// True when a debugger (a tracer) is attached to this process at this moment.
bool isDebuggerPresent();

// Shows a NUL-terminated text in the attached debugger's output channel.
void outputDebugString(const char* text);

// ---- threads and processes -------------------------------------------------------------------

// The system's identifier of the calling thread (a system call; never 0).
std::uint32_t queryCurrentThreadId();

// Registers functions run around fork(): prepare in the parent before, parent in the parent after
// and child in the child after; any of them may be null. False when the system refuses.
bool registerForkHandlers(void (*prepare)(), void (*parent)(), void (*child)());

// ---- files -------------------------------------------------------------------------------------

// Opens path for writing only, creating the file when it is missing (permissions 0666 less the
// umask); the descriptor is not inherited across exec. With truncate an existing file is emptied.
// -1 when the system refuses.
int openFileForWriting(const char* path, bool truncate);

// Empties an open file. False when the system refuses (a pipe or a terminal has nothing to empty).
bool truncateFile(int fd);

// One write of up to size bytes, retried while a signal interrupts it before anything is written:
// the number of bytes the system took (it may take fewer than size), or -1 when it refuses (a
// full disk, a closed pipe).
long writeFile(int fd, const void* data, std::size_t size);

void closeFile(int fd);

// ---- clocks ------------------------------------------------------------------------------------

// A monotonic, system-wide tick counter and its ticks per second (0 when the system cannot tell).
long long queryPerformanceCounter();
long long queryPerformanceFrequency();

// The current calendar time, to the second.
std::time_t calendarTime();

// The current calendar time, to the millisecond: whole seconds and the milliseconds (0 to 999)
// of the same reading.
struct CalendarTimeMs {
    std::time_t seconds;
    int milliseconds;
};
CalendarTimeMs calendarTimeMs();

// The local time of t in the time zone the environment names now (a change of TZ is seen by the
// next call), or UTC when the local conversion fails. False when neither conversion succeeds.
bool localTime(std::time_t t, std::tm& local);

// ---- executable memory -----------------------------------------------------------------------

// A fresh readable, writable and executable region of at least size bytes, page-aligned, or null
// when the system refuses. The release takes the base alone and returns the whole region; null
// does nothing.
void* allocateExecutableMemory(std::size_t size);
void releaseExecutableMemory(void* base);

// ---- processor ---------------------------------------------------------------------------------

// What the processor and the operating system together let this process execute.
struct ProcessorFeatures {
    // SSE2: CPUID function 1, EDX bit 26.
    bool sse2 = false;
    // AVX2 and F16C, with the 256-bit register state enabled by the operating system.
    bool avx2F16c = false;
    // AVX-512 F, BW and VL, with the 512-bit and mask register state enabled by the operating system.
    bool avx512 = false;
};

// Asks the processor (CPUID and XGETBV) on every call; callers keep the answer. All false when the
// processor cannot be asked, and on every processor other than x86-64.
ProcessorFeatures queryProcessorFeatures();

// A hint to the processor that the caller is waiting in a loop (x86: pause); nothing elsewhere.
void cpuRelax();

// True when the processor reports SSE2 (CPUID function 1, EDX bit 26); false when it cannot be
// asked, and on every processor other than x86-64.
bool processorHasSSE2();

} // namespace Platform
} // namespace Internal
} // namespace ZIR

#endif
