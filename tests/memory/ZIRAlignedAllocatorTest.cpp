#include "support/CountingHooks.h"

#include <zir/core/exceptions/InternalException.h>
#include <zir/core/math/Matrix.h>
#include <zir/core/math/Vector.h>
#include <zir/core/math/VectorOperations.h>
#include <zir/core/memory/ZIRAlignedAllocator.h>
#include <zir/core/memory/ZIRAllocator.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <list>
#include <map>
#include <memory>
#include <mutex>
#include <new>
#include <string>
#include <type_traits>
#include <vector>

using namespace ZIR;

namespace {

// Hooks whose blocks lie on an odd multiple of 8: aligned as a general allocator must be (to 8),
// never to 16. Every request is recorded; the table maps each block back to its malloc block.
struct EightAligned {
    std::mutex mutex;
    std::map<void*, void*> live; // block -> malloc block
    std::vector<ZIRTest::Request> requests;
    std::vector<void*> releases;
};

EightAligned& eightAligned() {
    static EightAligned* e = new EightAligned(); // never destroyed: hooks may run during exit
    return *e;
}

void* eightAlignedAllocate(std::size_t size, MemoryType type, const char* file, int line) {
    char* raw = static_cast<char*>(std::malloc(size + 16));
    if (raw == nullptr)
        throw std::bad_alloc();
    const std::uintptr_t r = reinterpret_cast<std::uintptr_t>(raw) % 16;
    char* block = raw + (r <= 8 ? 8 - r : 24 - r);
    EightAligned& e = eightAligned();
    std::lock_guard<std::mutex> lock(e.mutex);
    e.live[block] = raw;
    e.requests.push_back(ZIRTest::Request{block, size, type, file, line});
    return block;
}

void eightAlignedDeallocate(void* block, MemoryType, const char*, int) {
    if (block == nullptr)
        return;
    EightAligned& e = eightAligned();
    std::lock_guard<std::mutex> lock(e.mutex);
    e.releases.push_back(block);
    std::free(e.live.at(block));
    e.live.erase(block);
}

// Installs the pair once per process (each test runs in a process of its own under ctest).
EightAligned& useEightAlignedHooks() {
    if (ZIR_private::allocationFunction != &eightAlignedAllocate)
        setAllocationDeallocationFunction(&eightAlignedAllocate, &eightAlignedDeallocate);
    return eightAligned();
}

using Float4Run = std::vector<float4, ZIRAlignedAllocator<float4, 16>>;
using CharAllocator = ZIRAlignedAllocator<char, 16>;

struct alignas(128) Wide {
    char bytes[128];
};

} // namespace

TEST(AlignedAllocator, VectorsOfFloat4FeedTheBatchFormsWhateverTheHookReturns) {
    useEightAlignedHooks();
    // On the general allocator the vector starts where the hook's block does, off the boundary
    // the SSE forms need.
    std::vector<float4, ZIRAllocator<float4>> plain(4, float4(1.0f));
    EXPECT_FALSE(isAligned(plain.data(), 16));
    EXPECT_THROW(TransformSSE(float4x4(), plain.data(), plain.data() + plain.size()), InternalException);

    Float4Run run;
    for (int i = 0; i < 100; ++i) { // every block of the regrowth
        run.push_back(float4(static_cast<float>(i), 3.0f, 4.0f, 2.0f));
        ASSERT_TRUE(isAligned(run.data(), 16)) << run.size();
    }
    Float4Run copy(run);
    Float4Run assigned;
    assigned = run;
    run.resize(333);
    run.shrink_to_fit();
    for (const Float4Run* v : {&run, &copy, &assigned})
        EXPECT_TRUE(isAligned(v->data(), 16));

    TransformSSE(float4x4(), copy.data(), copy.data() + copy.size()); // the identity
    HomogenizeSSE(copy.data(), copy.data() + copy.size());
    for (std::size_t i = 0; i < copy.size(); ++i) {
        EXPECT_EQ(copy[i].x, static_cast<float>(i) / 2) << i;
        EXPECT_EQ(copy[i].y, 1.5f);
        EXPECT_EQ(copy[i].w, 1.0f);
    }
    NormalizeSSE(assigned.data(), assigned.data() + assigned.size());
    for (const float4& v : assigned)
        EXPECT_NEAR(std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z + v.w * v.w), 1.0f, 1e-6f);
}

TEST(AlignedAllocator, BlocksAreAlignedBlocksOfTheHook) {
    EightAligned& hooks = useEightAlignedHooks();
    hooks.requests.clear();
    hooks.releases.clear();
    {
        std::vector<float, ZIRAlignedAllocator<float, 64>> line(100);
        EXPECT_TRUE(isAligned(line.data(), 64));
        ASSERT_EQ(hooks.requests.size(), 1u);
        const ZIRTest::Request request = hooks.requests[0];
        EXPECT_EQ(request.size, 100 * sizeof(float) + 64 + 8); // newAlignedMemory's padding
        EXPECT_EQ(request.type, eMemoryTypeObject);
        EXPECT_EQ(request.file, "src/core/memory/ZIRMemoryPrivate.cpp");
        // Node containers rebind to their node types and take their nodes the same way.
        const std::list<double, ZIRAlignedAllocator<double, 64>> nodes(5, 1.0);
        std::map<int, int, std::less<int>, ZIRAlignedAllocator<std::pair<const int, int>, 32>> table;
        for (int i = 0; i < 10; ++i)
            table[i] = i;
        EXPECT_EQ(hooks.requests.size(), 1u + 5u + 10u);
        for (const ZIRTest::Request& r : hooks.requests)
            EXPECT_EQ(r.file, "src/core/memory/ZIRMemoryPrivate.cpp");
        // A type stricter than the parameter gets its own alignment.
        std::vector<Wide, ZIRAlignedAllocator<Wide, 16>> wide(3);
        EXPECT_TRUE(isAligned(wide.data(), 128));
        EXPECT_EQ(hooks.requests.back().size, 3 * sizeof(Wide) + 128 + 8);
    }
    EXPECT_TRUE(hooks.live.empty()); // every block back, through its raw address
    EXPECT_EQ(hooks.releases.size(), hooks.requests.size());
}

TEST(AlignedAllocator, MeetsTheAllocatorRequirements) {
    using A = ZIRAlignedAllocator<float, 16>;
    using Traits = std::allocator_traits<A>;
    static_assert(std::is_same<Traits::rebind_alloc<double>, ZIRAlignedAllocator<double, 16>>::value,
                  "rebinding keeps the alignment");
    static_assert(std::is_same<Traits::rebind_alloc<float>, A>::value,
                  "rebinding back gives the type itself");
    static_assert(Traits::is_always_equal::value && Traits::propagate_on_container_move_assignment::value,
                  "stateless");
    static_assert(A::alignment == 16 && ZIRAlignedAllocator<char, 64>::alignment == 64 &&
                      ZIRAlignedAllocator<Wide, 16>::alignment == 128,
                  "the boundary in effect");

    const ZIRAlignedAllocator<double, 16> rebound{A()};
    EXPECT_TRUE(rebound == A());
    EXPECT_FALSE(A() != CharAllocator());

    ZIRTest::useCountingHooks();
    const ZIRTest::AllocationWindow window;
    EXPECT_EQ(A().max_size(), SIZE_MAX / sizeof(float));
    EXPECT_THROW(A().allocate(A().max_size() + 1), std::bad_array_new_length);
    // Within max_size, but no room left for the padding.
    EXPECT_THROW(CharAllocator().allocate(SIZE_MAX - 8), std::bad_alloc);
    EXPECT_EQ(window.allocations(), 0);

    // Moves and swaps pass the block on; nothing is copied or left behind.
    {
        Float4Run a(10, float4(1.0f)), b(3);
        const float4* block = a.data();
        b = std::move(a);
        EXPECT_EQ(b.data(), block);
        std::swap(a, b);
        EXPECT_EQ(a.data(), block);
    }
    EXPECT_EQ(window.outstanding(), 0);
}
