/*
 * Checks through counting memory hooks that strings and shared pointers take their blocks from the
 * library and give them back, and that conversions between String and std::string keep the text
 * whole. The tests that count install the hooks before they make the objects they measure. Where a
 * release is checked, the owners live in an inner scope, so the counters are read after their
 * destructors have run.
 */
#include "support/CountingHooks.h"

#include <zir/core/memory/ZIRAllocator.h>
#include <zir/core/memory/ZIRString.h>
#include <zir/core/utility/SharedPtr.h>

#include <boost/shared_ptr.hpp>
#include <gtest/gtest.h>

#include <list>
#include <map>
#include <memory>
#include <new>
#include <string>
#include <vector>

using namespace ZIR;

TEST(Allocator, StringBlocksReachTheHooks) {
    ZIRTest::installCountingHooks();
    ZIRTest::Counters& c = ZIRTest::counters();
    c.startRecording();
    void* block = nullptr;
    {
        // A hundred characters do not fit inside the string object, so the text needs one block,
        // of at least 101 bytes with its terminating NUL.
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
    // One element more than max_size() is the first count whose size in bytes wraps around. With a
    // 64-bit size_t the limit is 2^61 - 1, and 2^61 doubles of 8 bytes would come to 0 bytes.
    EXPECT_THROW(a.allocate(a.max_size() + 1), std::bad_array_new_length);
    EXPECT_THROW(a.allocate(SIZE_MAX), std::bad_array_new_length);
    EXPECT_EQ(ZIRTest::counters().allocations.load(), 0);
}

// Containers rebind their allocator to other types, and equality is what allows a block from one
// instance to be released through another.
TEST(Allocator, InstancesAreInterchangeable) {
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
    // allocate() gives raw storage, so the string is constructed in it before use and destroyed
    // before the block goes back with the same count.
    String* p = a.allocate(1);
    const String source("copied");
    a.construct(p, source);
    EXPECT_EQ(*p, convertString(std::string("copied")));
    a.destroy(p);
    a.deallocate(p, 1);

    // Containers of move-only types work and move rather than copy.
    std::vector<std::unique_ptr<int>, ZIRAllocator<std::unique_ptr<int>>> v;
    // The vector outgrows its block several times on the way to 100 elements, and each move to a
    // larger one has to work without copying a unique_ptr.
    for (int i = 0; i < 100; ++i)
        v.push_back(std::make_unique<int>(i));
    EXPECT_EQ(*v[99], 99);
    std::list<std::unique_ptr<int>, ZIRAllocator<std::unique_ptr<int>>> l;
    l.emplace_back(new int(5));
    EXPECT_EQ(*l.front(), 5);
}

TEST(Strings, ConversionsKeepEveryCharacter) {
    // The length is given because a constructor taking only the literal would stop at the NUL and
    // keep "ab".
    const std::string withNul("ab\0c", 4);
    const String zirWithNul(withNul.data(), 4);
    EXPECT_EQ(convertString(zirWithNul).size(), 4u);
    EXPECT_EQ(convertString(zirWithNul), withNul);
    EXPECT_EQ(convertString(withNul).size(), 4u);

    const std::string ab("ab");
    // Up to the NUL both texts are "ab", so a comparison that stopped there would call them equal.
    EXPECT_FALSE(zirWithNul == ab);
    EXPECT_FALSE(ab == zirWithNul);
    EXPECT_TRUE(zirWithNul != ab);
    EXPECT_TRUE(ab != zirWithNul);
    EXPECT_TRUE(zirWithNul == withNul);
    EXPECT_TRUE(withNul == zirWithNul);
    EXPECT_TRUE(String("ab") == ab);
    EXPECT_FALSE(String("abc") == ab);
    EXPECT_FALSE(std::string("") == String("x"));
}

TEST(Strings, VectorConversionsKeepOrder) {
    EXPECT_TRUE(convertString(std::vector<std::string>()).empty());
    EXPECT_TRUE(convertString(StringVector()).empty());
    const std::vector<std::string> source{"first", std::string("se\0cond", 7), ""};
    const StringVector converted = convertString(source);
    ASSERT_EQ(converted.size(), 3u);
    EXPECT_EQ(convertString(converted), source);
}

TEST(SharedPtr, DeleterReleasesThroughTheLibrary) {
    ZIRTest::installCountingHooks();
    ZIRTest::Counters& c = ZIRTest::counters();
    c.startRecording();
    ZIRDeleter<String>()(nullptr);
    EXPECT_EQ(c.deallocations.load(), 0);
    {
        boost::shared_ptr<String> p(ZIR_NEW String(50, 'z'), ZIRDeleter<String>(), ZIRAllocator<String>());
        boost::shared_ptr<String> q = p;
        // The 50 characters need a block of their own, and q shares p's count record, so the copy
        // adds nothing.
        EXPECT_EQ(c.outstanding(), 3); // object, its text, the count record
    }
    EXPECT_EQ(c.outstanding(), 0);
    bool deleterNamedItsHeader = false;
    // The log also holds the releases made by the allocator, so the search accepts the deleter's
    // entry at any position.
    for (const ZIRTest::Request& r : c.freeLog)
        deleterNamedItsHeader |= r.file == "include/zir/core/utility/SharedPtr.h";
    EXPECT_TRUE(deleterNamedItsHeader);
}

TEST(SharedPtr, FailedCountRecordReleasesTheObject) {
    ZIRTest::installCountingHooks();
    ZIRTest::Counters& c = ZIRTest::counters();
    String* object = ZIR_NEW String("short");
    // Set after the object exists, so that the next allocation is the one refused.
    c.failAllocation(1); // the count record
    // When boost::shared_ptr cannot allocate its count record it calls the deleter on the pointer
    // before throwing, so object is already gone here and must not be deleted again.
    EXPECT_THROW((boost::shared_ptr<String>(object, ZIRDeleter<String>(), ZIRAllocator<String>())),
                 std::bad_alloc);
    EXPECT_EQ(c.outstanding(), 0);
}
