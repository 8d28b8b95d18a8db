#ifndef ZIR_SRC_CORE_PLATFORM_PLATFORM_H
#define ZIR_SRC_CORE_PLATFORM_PLATFORM_H

// The operating-system services the library calls, in one place. Internal: nothing here is
// exported.

#include <cstddef>
#include <cstdint>

namespace ZIR {
namespace Platform {

// True when a debugger (a tracer) is attached to this process at this moment.
bool isDebuggerPresent();

// Shows a NUL-terminated text in the attached debugger's output channel.
void outputDebugString(const char* text);

// The kernel's identifier of the calling thread (a system call; never 0). ThreadID caches it.
std::uint32_t queryCurrentThreadId();

// A monotonic, system-wide tick counter and its ticks per second (0 when the system cannot tell).
long long queryPerformanceCounter();
long long queryPerformanceFrequency();

// A fresh readable, writable and executable region of at least size bytes, page-aligned, or null
// when the system refuses. The release takes the base alone and returns the whole region.
void* allocateExecutableMemory(std::size_t size);
void releaseExecutableMemory(void* base);

} // namespace Platform
} // namespace ZIR

#endif
