#ifndef ZIR_TESTS_SUPPORT_COUNTINGHOOKS_H
#define ZIR_TESTS_SUPPORT_COUNTINGHOOKS_H

// Counting allocation hooks for tests, and the fixtures that use them. The hooks record every
// request that reaches them, can fail the k-th allocation by throwing std::bad_alloc, and keep the
// blocks in a table so that a test can see which are still outstanding. Hooks install once per
// process (before initialize).

#include <zir/core/CoreLibrary.h>
#include <zir/core/memory/ZIRMemory.h>
#include <zir/core/memory/ZIRMemoryPrivate.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cstddef>
#include <cstdlib>
#include <map>
#include <mutex>
#include <new>
#include <string>
#include <vector>

namespace ZIRTest {

struct Request {
    void* block;
    std::size_t size;
    ZIR::MemoryType type;
    std::string file;
    int line;
};

struct Counters {
    std::atomic<long> allocations{0};
    std::atomic<long> deallocations{0};
    // 0: never fail; k: the k-th allocation from now on throws std::bad_alloc (then it is off).
    std::atomic<long> failAt{0};
    // 0: no limit; otherwise a request for more bytes than this throws std::bad_alloc (a host that
    // refuses huge blocks, whatever the system would do with them).
    std::atomic<std::size_t> sizeLimit{0};
    std::atomic<bool> record{false};
    std::mutex mutex;
    std::map<void*, Request> live; // outstanding blocks
    std::vector<Request> allocLog; // with record: every allocation request
    std::vector<Request> freeLog;  // with record: every release

    long outstanding() const { return allocations.load() - deallocations.load(); }
    void failAllocation(long k) { failAt.store(k); }
    void startRecording() {
        std::lock_guard<std::mutex> lock(mutex);
        allocLog.clear();
        freeLog.clear();
        record = true;
    }
    void stopRecording() { record = false; }
};

// Depth of the counting hooks on the calling thread: their own bookkeeping (the block table, the
// logs) allocates through the global operator new, which a test program that counts or fails global
// allocations leaves alone while this is above 0.
inline int& hookDepth() {
    static thread_local int depth = 0;
    return depth;
}

struct HookScope {
    HookScope() { ++hookDepth(); }
    ~HookScope() { --hookDepth(); }
    HookScope(const HookScope&) = delete;
    HookScope& operator=(const HookScope&) = delete;
};

inline Counters& counters() {
    static Counters* c = new Counters(); // never destroyed: hooks may run during exit
    return *c;
}

inline void* countingAllocate(std::size_t size, ZIR::MemoryType type, const char* file, int line) {
    Counters& c = counters();
    const std::size_t limit = c.sizeLimit.load();
    if (limit != 0 && size > limit)
        throw std::bad_alloc();
    long k = c.failAt.load();
    if (k > 0) {
        if (k == 1) {
            c.failAt.store(0);
            throw std::bad_alloc();
        }
        c.failAt.store(k - 1);
    }
    void* p = std::malloc(size == 0 ? 1 : size);
    if (p == nullptr)
        throw std::bad_alloc();
    HookScope scope;
    try {
        std::lock_guard<std::mutex> lock(c.mutex);
        Request r{p, size, type, file != nullptr ? file : "", line};
        c.live[p] = r;
        if (c.record)
            c.allocLog.push_back(r);
    } catch (...) {
        std::free(p);
        throw;
    }
    c.allocations.fetch_add(1);
    return p;
}

inline void countingDeallocate(void* block, ZIR::MemoryType type, const char* file, int line) {
    if (block == nullptr)
        return;
    Counters& c = counters();
    {
        HookScope scope;
        std::lock_guard<std::mutex> lock(c.mutex);
        c.live.erase(block);
        if (c.record) {
            try {
                c.freeLog.push_back(Request{block, 0, type, file != nullptr ? file : "", line});
            } catch (...) { // a release cannot fail; the log just misses this entry
            }
        }
    }
    c.deallocations.fetch_add(1);
    std::free(block);
}

// Installs the counting pair; call before Core::Library::initialize().
inline void installCountingHooks() {
    ZIR::setAllocationDeallocationFunction(&countingAllocate, &countingDeallocate);
}

// The counting pair of this process, installed by the first caller: each test runs in a process of
// its own under ctest, and a direct run of a whole program shares one installation. Call it before
// the first allocation whose block a hook will see released.
inline Counters& useCountingHooks() {
    if (ZIR_private::allocationFunction != &countingAllocate)
        installCountingHooks();
    return counters();
}

// A test that runs with the counting hooks installed.
class HookedTest : public ::testing::Test {
protected:
    void SetUp() override { useCountingHooks(); }
};

// The allocations and releases through the counting hooks since the window opened.
class AllocationWindow {
public:
    AllocationWindow()
        : c_(useCountingHooks()), allocations0_(c_.allocations.load()),
          deallocations0_(c_.deallocations.load()) {}
    long allocations() const { return c_.allocations.load() - allocations0_; }
    long deallocations() const { return c_.deallocations.load() - deallocations0_; }
    long outstanding() const { return allocations() - deallocations(); }

private:
    Counters& c_;
    long allocations0_, deallocations0_;
};

} // namespace ZIRTest

#endif
