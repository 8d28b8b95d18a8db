/*
 * Pins down how newAlignedMemory places a block inside the raw one it requests from the hook, and
 * how deleteAlignedMemory gets back to the raw address through the pointer stored eight bytes
 * before the block. The fixture's request logs supply the raw address and size to compare with.
 * The Boundary tests cover the rounding and alignment arithmetic separately, including negative
 * values and wrap-around.
 */
#include "support/CountingHooks.h"

#include <zir/core/exceptions/InternalException.h>
#include <zir/core/memory/ZIRMemoryPrivate.h>

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <cstring>
#include <new>

using namespace ZIR;
using ZIR_private::deleteAlignedMemory;
using ZIR_private::newAlignedMemory;

namespace {

struct AlignedMemory : ZIRTest::HookedTest {
    void SetUp() override {
        // The base set-up has to run first, because it installs the hooks whose requests are then
        // recorded.
        ZIRTest::HookedTest::SetUp();
        c.startRecording();
    }
    ZIRTest::Counters& c = ZIRTest::counters();
    // Valid only once an allocation has been recorded, since back() needs a non-empty log.
    const ZIRTest::Request& lastAllocation() const { return c.allocLog.back(); }
};

// memcpy is used because the stored pointer need not be aligned: with an alignment of 1 the block
// may start at any address.
void* storedRaw(void* block) {
    void* raw;
    std::memcpy(&raw, static_cast<char*>(block) - 8, sizeof raw);
    return raw;
}

} // namespace

TEST_F(AlignedMemory, BlockLayoutAndHookRequests) {
    struct Case {
        MemoryType type;
        std::size_t size;
        int alignment;
        MemoryType seen;
    };
    // Type 7 is no named enumerator and is expected to reach the hook as an object request. The 24
    // row covers an alignment that is not a power of two.
    const Case cases[] = {
        {eMemoryTypeObject, 100, 64, eMemoryTypeObject}, {eMemoryTypeArray, 100, 64, eMemoryTypeArray},
        {MemoryType(7), 10, 16, eMemoryTypeObject},      {eMemoryTypeObject, 33, 24, eMemoryTypeObject},
        {eMemoryTypeObject, 0, 32, eMemoryTypeObject},   {eMemoryTypeArray, 5, 1, eMemoryTypeArray},
        {eMemoryTypeObject, 5, 4096, eMemoryTypeObject},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.alignment);
        void* block = newAlignedMemory(k.type, k.size, k.alignment);
        const ZIRTest::Request request = lastAllocation();
        EXPECT_EQ(request.size, k.size + k.alignment + 8);
        EXPECT_EQ(request.type, k.seen);
        EXPECT_EQ(request.file, "src/core/memory/ZIRMemoryPrivate.cpp");
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(block) % k.alignment, 0u);
        EXPECT_EQ(storedRaw(block), request.block);
        const std::uintptr_t offset =
            reinterpret_cast<std::uintptr_t>(block) - reinterpret_cast<std::uintptr_t>(request.block);
        // Eight bytes are needed for the stored pointer, and rounding up adds at most alignment -
        // 1. For size 100 and alignment 64 the offset is at most 71, so the block ends by byte 171
        // of the 172 requested.
        EXPECT_GE(offset, 8u);
        EXPECT_LE(offset, static_cast<std::uintptr_t>(k.alignment) + 7);
        std::memset(block, 0x5a, k.size); // the caller's block lies inside the raw one

        deleteAlignedMemory(k.type, block);
        EXPECT_EQ(c.freeLog.back().block, request.block); // the raw address, never the aligned one
        EXPECT_EQ(c.freeLog.back().type, k.seen);
    }
    EXPECT_EQ(c.outstanding(), 0);
}

TEST_F(AlignedMemory, SmallAlignmentsSitEightBytesPastASixteenByteRawBlock) {
    for (int alignment : {1, 2, 4, 8, 16}) {
        void* block = newAlignedMemory(eMemoryTypeObject, 8, alignment);
        void* raw = lastAllocation().block;
        // When raw is a multiple of 16, raw + 8 already suits alignments up to 8, while 16 has to
        // move on to raw + 16. Other raw addresses would give other offsets.
        if (reinterpret_cast<std::uintptr_t>(raw) % 16 == 0) {
            EXPECT_EQ(static_cast<char*>(block) - static_cast<char*>(raw), alignment == 16 ? 16 : 8);
        }
        deleteAlignedMemory(eMemoryTypeObject, block);
    }
}

TEST_F(AlignedMemory, BadArguments) {
    try {
        newAlignedMemory(eMemoryTypeObject, 8, 0);
        FAIL();
    } catch (const InternalException& e) {
        EXPECT_STREQ(e.message(), "alignment > 0");
    }
    EXPECT_THROW(newAlignedMemory(eMemoryTypeObject, 8, -16), InternalException);
    // Adding 16 + 8 to SIZE_MAX - 20 wraps to 3, so an unchecked sum would turn into a tiny
    // request that succeeds.
    EXPECT_THROW(newAlignedMemory(eMemoryTypeObject, SIZE_MAX - 20, 16), std::bad_alloc);
    deleteAlignedMemory(eMemoryTypeObject, nullptr);
    for (const ZIRTest::Request& r : c.allocLog) // refused before any request of a block
        EXPECT_NE(r.file, "src/core/memory/ZIRMemoryPrivate.cpp");
    EXPECT_EQ(c.outstanding(), 0);
}

TEST(Boundary, IncrementToBoundary) {
    // Negative values that are no multiple move past the nearest one: -1 % 4 is -1, and -1 + 4 + 1
    // gives 4, not 0. An exact multiple such as -4 stays put.
    const struct {
        int value, boundary, expected;
    } rows[] = {{13, 4, 16},
                {16, 4, 16},
                {0, 4, 0},
                {-1, 4, 4},
                {-5, 4, 0},
                {-4, 4, -4},
                {7, 1, 7},
                {5, 3, 6},
                {INT_MAX - 2, 3, INT_MAX - 1},
                {-1, INT_MAX, INT_MAX},
                {INT_MIN, INT_MAX, 0}};
    for (const auto& r : rows)
        EXPECT_EQ(incrementToBoundary(r.value, r.boundary), r.expected) << r.value << " " << r.boundary;
    EXPECT_THROW(incrementToBoundary(5, 0), InternalException);
    EXPECT_THROW(incrementToBoundary(INT_MAX, 4), InternalException); // would leave the range of int
}

TEST(Boundary, IncrementToBoundaryPtr) {
    EXPECT_EQ(incrementToBoundaryPtr(13, 8), 16u);
    EXPECT_EQ(incrementToBoundaryPtr(24, 8), 24u);
    EXPECT_EQ(incrementToBoundaryPtr(0, 8), 0u);
    EXPECT_EQ(incrementToBoundaryPtr(SIZE_MAX, 8), 0u); // unsigned wrap-around
    // Converted to unsigned, -8 becomes SIZE_MAX - 7. As 10 lies below that, the first multiple
    // reached is the boundary itself.
    EXPECT_EQ(incrementToBoundaryPtr(10, -8),
              SIZE_MAX - 7); // a negative boundary acts as a huge unsigned one
    EXPECT_THROW(incrementToBoundaryPtr(5, 0), InternalException);
}

TEST(Boundary, IsAligned) {
    alignas(64) char buffer[128];
    EXPECT_TRUE(isAligned(buffer, 64));
    EXPECT_FALSE(isAligned(buffer + 1, 2));
    // A 64-byte aligned address may or may not be a multiple of 24 after adding 24, so the
    // expected answer is computed with the remainder.
    EXPECT_TRUE(isAligned(buffer + 24, 24) == (reinterpret_cast<std::uintptr_t>(buffer + 24) % 24 == 0));
}
