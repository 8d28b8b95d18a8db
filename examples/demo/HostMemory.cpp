/*
 * Gives ZIR a pair of malloc-based hooks that count blocks and bytes, and reports the totals. The
 * hooks belong together: hostDeallocate steps back to the header that hostAllocate wrote, so it
 * must not receive a block from elsewhere.
 */
#include "HostMemory.h"

#include <zir/core/memory/ZIRMemory.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <new>

namespace demo {
namespace {

std::atomic<long> allocations{0};
std::atomic<long> deallocations{0};
std::atomic<std::size_t> bytesInUse{0};
std::atomic<std::size_t> peakBytes{0};

// Each block carries its size in front, so the release can account for it.
constexpr std::size_t kHeader = alignof(std::max_align_t);

void* hostAllocate(std::size_t size, ZIR::MemoryType, const char*, int) {
    void* raw = std::malloc(size + kHeader);
    if (raw == nullptr)
        throw std::bad_alloc();
    std::memcpy(raw, &size, sizeof size);
    allocations.fetch_add(1, std::memory_order_relaxed);
    // fetch_add returns the total before the addition, so size is added again to include this
    // block.
    const std::size_t now = bytesInUse.fetch_add(size, std::memory_order_relaxed) + size;
    std::size_t peak = peakBytes.load(std::memory_order_relaxed);
    // A failed exchange reloads peak, so the loop also ends once another thread has stored a
    // higher value.
    while (now > peak && !peakBytes.compare_exchange_weak(peak, now, std::memory_order_relaxed)) {
    }
    return static_cast<char*>(raw) + kHeader;
}

void hostDeallocate(void* block, ZIR::MemoryType, const char*, int) {
    if (block == nullptr)
        return;
    void* raw = static_cast<char*>(block) - kHeader;
    std::size_t size;
    std::memcpy(&size, raw, sizeof size);
    bytesInUse.fetch_sub(size, std::memory_order_relaxed);
    deallocations.fetch_add(1, std::memory_order_relaxed);
    std::free(raw);
}

} // namespace

void installHostAllocator() {
    ZIR::setAllocationDeallocationFunction(&hostAllocate, &hostDeallocate);
}

MemoryReport hostMemoryReport() {
    const long a = allocations.load();
    const long d = deallocations.load();
    // Counts exclude the header bytes, and the separate loads form one consistent snapshot only
    // while no thread allocates.
    return MemoryReport{a, d, a - d, peakBytes.load()};
}

} // namespace demo
