/*
 * Checks ZIRAllocator both directly and underneath strings, vectors and lists. Where blocks are
 * counted, the hooks go in first, the container lives in an inner scope, and the log or the
 * balance is read after that scope has released everything. The other tests cover size limits,
 * equality, addresses and what happens when an element's copy throws.
 */
#include "support/CountingHooks.h"

#include <zir/core/memory/ZIRAllocator.h>
#include <zir/core/memory/ZIRString.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <list>
#include <memory>
#include <new>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

using namespace ZIR;

TEST(Allocator, StringBlocksReachTheHooks) {
    ZIRTest::installCountingHooks();
    ZIRTest::Counters& c = ZIRTest::counters();
    c.startRecording();
    void* block = nullptr;
    {
        // A hundred characters do not fit a small-string buffer, so the string has to take a heap
        // block. With its terminator that is at least 101 bytes, and the library may round the
        // capacity up.
        const String s(100, 'a');
        ASSERT_EQ(c.allocLog.size(), 1u);
        EXPECT_EQ(c.allocLog[0].type, eMemoryTypeObject);
        EXPECT_EQ(c.allocLog[0].file, "include/zir/core/memory/ZIRAllocator.h");
        EXPECT_GE(c.allocLog[0].size, 101u);
        block = c.allocLog[0].block;
    }
    ASSERT_EQ(c.freeLog.size(), 1u);
    EXPECT_EQ(c.freeLog[0].block, block);
    EXPECT_EQ(c.freeLog[0].file, "include/zir/core/memory/ZIRAllocator.h");
    EXPECT_EQ(c.outstanding(), 0);
}

TEST(Allocator, RefusesOversizedRequestsBeforeAllocating) {
    ZIRTest::installCountingHooks();
    ZIRAllocator<double> a;
    EXPECT_EQ(a.max_size(), SIZE_MAX / sizeof(double));
    // With an 8-byte double and a 64-bit size_t the limit is 2^61 - 1. One element more needs 2^64
    // bytes, which wraps to 0, so without the check a far too small block would be handed out.
    EXPECT_THROW(a.allocate(a.max_size() + 1), std::bad_array_new_length);
    EXPECT_THROW(a.allocate(SIZE_MAX), std::bad_array_new_length);
    EXPECT_EQ(ZIRTest::counters().allocations.load(), 0);
}

TEST(Allocator, InstancesAreInterchangeable) {
    // Equality across element types tells a container that a block taken through one instance may
    // be released through another.
    EXPECT_TRUE(ZIRAllocator<float>() == ZIRAllocator<String>());
    EXPECT_FALSE(ZIRAllocator<float>() != ZIRAllocator<String>());
    ZIRAllocator<int>::rebind<char>::other rebound{ZIRAllocator<int>()};
    EXPECT_TRUE(rebound == ZIRAllocator<char>());
    int x = 3;
    EXPECT_EQ(ZIRAllocator<int>().address(x), &x);
}

TEST(Allocator, ConstructCopiesMovesAndIgnoresNull) {
    ZIRAllocator<String> a;
    a.construct(static_cast<String*>(nullptr), String("ignored")); // an rvalue
    String lvalue("ignored");
    a.construct(static_cast<String*>(nullptr), lvalue); // a non-const lvalue
    String* p = a.allocate(1);
    const String source("copied");
    a.construct(p, source);
    EXPECT_EQ(*p, convertString(std::string("copied")));
    a.destroy(p);
    a.deallocate(p, 1);

    // Containers of move-only types work and move rather than copy.
    std::vector<std::unique_ptr<int>, ZIRAllocator<std::unique_ptr<int>>> v;
    for (int i = 0; i < 100; ++i)
        v.push_back(std::make_unique<int>(i));
    EXPECT_EQ(*v[99], 99);
    // A list allocates nodes rather than bare elements, so it reaches the allocator through
    // rebind.
    std::list<std::unique_ptr<int>, ZIRAllocator<std::unique_ptr<int>>> l;
    l.emplace_back(new int(5));
    EXPECT_EQ(*l.front(), 5);
}

namespace {
// A type whose unary & does not give its address.
struct Opaque {
    // The sole data member of a standard-layout type shares the object's address, which gives the
    // test an expected value without using the overloaded operator.
    int value = 0;
    const Opaque* operator&() const { return nullptr; }
};

// Copies throw once armed; moves may throw too, so a vector copies its elements when it regrows.
struct CopyThrows {
    static bool armed;
    int value;
    explicit CopyThrows(int v) : value(v) {}
    CopyThrows(const CopyThrows& other) : value(other.value) {
        if (armed)
            throw std::runtime_error("copy");
    }
    CopyThrows(CopyThrows&& other) noexcept(false) : value(other.value) {}
    CopyThrows& operator=(const CopyThrows&) = default;
    ~CopyThrows() = default;
};
bool CopyThrows::armed = false;
} // namespace

TEST(Allocator, AddressIgnoresAnOverloadedAddressOperator) {
    Opaque o;
    const Opaque& c = o;
    EXPECT_EQ(static_cast<const void*>(ZIRAllocator<Opaque>().address(o)),
              static_cast<const void*>(&o.value));
    EXPECT_EQ(static_cast<const void*>(ZIRAllocator<Opaque>().address(c)),
              static_cast<const void*>(&o.value));
}

TEST(Allocator, ThrowingElementsKeepTheStrongGuarantee) {
    // construct and destroy pass on what the element may throw: the vector sees a copy that can
    // throw, copies on regrowth and, when a copy throws, leaves the elements as they were.
    static_assert(noexcept(ZIRAllocator<String>().construct(static_cast<String*>(nullptr), String())),
                  "moving a string does not throw");
    static_assert(!noexcept(ZIRAllocator<CopyThrows>().construct(static_cast<CopyThrows*>(nullptr),
                                                                 std::declval<const CopyThrows&>())),
                  "a copy that may throw");
    ZIRTest::useCountingHooks();
    const ZIRTest::AllocationWindow window;
    {
        std::vector<CopyThrows, ZIRAllocator<CopyThrows>> v;
        // The vector is filled exactly to its capacity, so the next push_back must regrow.
        // emplace_back builds each element in place and needs no copy.
        v.reserve(3);
        for (int i = 0; i < 3; ++i)
            v.emplace_back(i);
        CopyThrows::armed = true;
        // The temporary comes from the int constructor, which does not throw. The exception arises
        // when the existing elements are copied into the larger block.
        EXPECT_THROW(v.push_back(CopyThrows(3)), std::runtime_error);
        CopyThrows::armed = false;
        ASSERT_EQ(v.size(), 3u);
        EXPECT_EQ(v.capacity(), 3u);
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(v[static_cast<std::size_t>(i)].value, i);
    }
    // The balance also covers the larger block that the failed regrowth had already taken.
    EXPECT_EQ(window.outstanding(), 0);
}
