#ifndef ZIR_EXAMPLES_DEMO_HOSTMEMORY_H
#define ZIR_EXAMPLES_DEMO_HOSTMEMORY_H

// The host application's own allocator: every block the library asks for passes through here,
// so the host can count blocks, bytes and the peak.

#include <cstddef>

namespace demo {

struct MemoryReport {
    long allocations;
    long deallocations;
    long outstanding;
    std::size_t peakBytes;
};

// Routes all of the library's allocations to the host; call before the library is initialized.
void installHostAllocator();
MemoryReport hostMemoryReport();

} // namespace demo

#endif
