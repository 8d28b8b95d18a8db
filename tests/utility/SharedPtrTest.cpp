/*
 * Puts library strings into boost::shared_ptr with the library's deleter and allocator, and reads
 * the counting hooks to check that the blocks are given back, both normally and when the count
 * record cannot be allocated.
 */
#include "support/CountingHooks.h"

#include <zir/core/memory/ZIRAllocator.h>
#include <zir/core/memory/ZIRString.h>
#include <zir/core/utility/SharedPtr.h>

#include <boost/shared_ptr.hpp>
#include <gtest/gtest.h>

#include <new>

using namespace ZIR;

TEST(SharedPtr, DeleterReleasesThroughTheLibrary) {
    ZIRTest::installCountingHooks();
    ZIRTest::Counters& c = ZIRTest::counters();
    c.startRecording();
    ZIRDeleter<String>()(nullptr);
    EXPECT_EQ(c.deallocations.load(), 0);
    {
        // 50 characters do not fit inside the string object, so the text takes a block of its own.
        boost::shared_ptr<String> p(ZIR_NEW String(50, 'z'), ZIRDeleter<String>(), ZIRAllocator<String>());
        boost::shared_ptr<String> q = p;
        EXPECT_EQ(c.outstanding(), 3); // object, its text, the count record
    }
    EXPECT_EQ(c.outstanding(), 0);
    bool deleterNamedItsHeader = false;
    for (const ZIRTest::Request& r : c.freeLog)
        deleterNamedItsHeader |= r.file == "include/zir/core/utility/SharedPtr.h";
    EXPECT_TRUE(deleterNamedItsHeader);
}

TEST(SharedPtr, FailedCountRecordReleasesTheObject) {
    ZIRTest::installCountingHooks();
    ZIRTest::Counters& c = ZIRTest::counters();
    String* object = ZIR_NEW String("short");
    c.failAllocation(1); // the count record
    EXPECT_THROW((boost::shared_ptr<String>(object, ZIRDeleter<String>(), ZIRAllocator<String>())),
                 std::bad_alloc);
    // Boost itself calls the deleter on the object when the count record fails, so releasing it
    // here as well would free it twice.
    EXPECT_EQ(c.outstanding(), 0);
}
