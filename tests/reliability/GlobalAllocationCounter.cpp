// The global operator new and delete of the reliability tests: every block is counted, and the k-th
// allocation after arming throws std::bad_alloc. They replace the runtime's operators for the whole
// program, the library included (its standard strings and streams allocate here).

#include "FailureInjection.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace {

std::atomic<long> allocations{0};
std::atomic<long> deallocations{0};
std::atomic<long> failAt{0};

// The counting hooks' own bookkeeping is neither counted nor failed: it is the test's, not the
// library's.
void* allocate(std::size_t size) {
    if (ZIRTest::hookDepth() > 0) {
        void* p = std::malloc(size == 0 ? 1 : size);
        if (p == nullptr)
            throw std::bad_alloc();
        return p;
    }
    long k = failAt.load();
    if (k > 0) {
        if (k == 1) {
            failAt.store(0);
            throw std::bad_alloc();
        }
        failAt.store(k - 1);
    }
    void* p = std::malloc(size == 0 ? 1 : size);
    if (p == nullptr)
        throw std::bad_alloc();
    allocations.fetch_add(1);
    return p;
}

void release(void* p) noexcept {
    if (p == nullptr)
        return;
    if (ZIRTest::hookDepth() == 0)
        deallocations.fetch_add(1);
    std::free(p);
}

} // namespace

namespace ZIRTest {

long GlobalAllocations::outstanding() {
    return allocations.load() - deallocations.load();
}

void GlobalAllocations::failAllocation(long k) {
    failAt.store(k);
}

} // namespace ZIRTest

void* operator new(std::size_t size) {
    return allocate(size);
}
void* operator new[](std::size_t size) {
    return allocate(size);
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    try {
        return allocate(size);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
    try {
        return allocate(size);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}
void operator delete(void* p) noexcept {
    release(p);
}
void operator delete[](void* p) noexcept {
    release(p);
}
void operator delete(void* p, std::size_t) noexcept {
    release(p);
}
void operator delete[](void* p, std::size_t) noexcept {
    release(p);
}
void operator delete(void* p, const std::nothrow_t&) noexcept {
    release(p);
}
void operator delete[](void* p, const std::nothrow_t&) noexcept {
    release(p);
}
