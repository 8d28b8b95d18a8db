// The per-thread indentation table: lookups, an entry made apart from the table and linked
// into it without an allocation, an entry moved to another thread, and the thread's notes of the
// streams where it has an entry.

#include "core/logging/IndentTable.h"

#include "core/CurrentThread.h"
#include "support/CountingHooks.h"

#include "support/Process.h"

#include <gtest/gtest.h>

#if ZIR_TEST_HAS_FORK
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <cstdint>
#include <thread>

using namespace ZIR;
using namespace ZIR::Internal;

TEST(IndentTable, AThreadWithoutAnEntryHasIndentationZero) {
    IndentMap table;
    const ThreadID me;
    EXPECT_FALSE(hasEntry(table, me));
    EXPECT_EQ(indentOf(table, me), 0);
    setIndentOf(table, me, -3);
    EXPECT_TRUE(hasEntry(table, me));
    EXPECT_EQ(indentOf(table, me), -3);
    ThreadID other(ThreadID::no_such_thread{});
    std::thread([&] { other = ThreadID(); }).join();
    EXPECT_EQ(indentOf(table, other), 0);
    setIndentOf(table, me, 0); // an entry back at 0 stays
    EXPECT_TRUE(hasEntry(table, me));
}

TEST(IndentTable, AnEntryMadeApartIsLinkedInWithoutAllocating) {
    ZIRTest::useCountingHooks();
    IndentMap table;
    const ThreadID me;
    IndentMap::node_type node;
    {
        const ZIRTest::AllocationWindow making;
        node = makeEntry(me);
        EXPECT_EQ(making.allocations(), 1);
    }
    {
        const ZIRTest::AllocationWindow linking;
        adoptEntry(table, node);
        EXPECT_EQ(linking.allocations(), 0);
    }
    EXPECT_TRUE(node.empty());
    EXPECT_TRUE(hasEntry(table, me));
    EXPECT_EQ(indentOf(table, me), 0);

    // A thread with an entry keeps it; the spare stays in its handle and is released with it.
    setIndentOf(table, me, 4);
    IndentMap::node_type spare = makeEntry(me);
    adoptEntry(table, spare);
    EXPECT_FALSE(spare.empty());
    EXPECT_EQ(indentOf(table, me), 4);
    const ZIRTest::AllocationWindow releasing;
    spare = IndentMap::node_type();
    EXPECT_EQ(releasing.deallocations(), 1);
}

// The child after fork: its thread takes over the forking thread's indentation under its new
// identity, without an allocation or a release, also when the new identity has an entry already.
TEST(IndentTable, AnEntryMovesToAnotherThreadWithoutAllocating) {
    ZIRTest::useCountingHooks();
    IndentMap table;
    const ThreadID me;
    ThreadID other(ThreadID::no_such_thread{}), third(ThreadID::no_such_thread{});
    std::thread([&] { other = ThreadID(); }).join();
    std::thread([&] { third = ThreadID(); }).join();
    setIndentOf(table, me, 6);
    setIndentOf(table, third, 2);
    const ZIRTest::AllocationWindow moving;
    moveEntry(table, me, other);
    EXPECT_FALSE(hasEntry(table, me));
    EXPECT_EQ(indentOf(table, other), 6);
    moveEntry(table, other, third);
    EXPECT_EQ(indentOf(table, third), 6);
    moveEntry(table, me, third); // no entry to move
    EXPECT_EQ(indentOf(table, third), 6);
    moveEntry(table, third, third);
    EXPECT_EQ(indentOf(table, third), 6);
    EXPECT_EQ(moving.allocations(), 0);
    EXPECT_EQ(moving.deallocations(), 0);
}

TEST(IndentTable, StreamsWithTheThreadsIndentationEntry) {
    constexpr std::uint64_t kBase = 1000000; // serials no stream of this process has
    EXPECT_FALSE(knowsIndentEntry(kBase));
    noteIndentEntry(kBase);
    EXPECT_TRUE(knowsIndentEntry(kBase));
    bool other = true;
    std::thread([&] { other = knowsIndentEntry(kBase); }).join();
    EXPECT_FALSE(other);
    // It notes the last eight streams: a ninth makes it forget the oldest.
    for (std::uint64_t s = 1; s <= 8; ++s)
        noteIndentEntry(kBase + s);
    EXPECT_FALSE(knowsIndentEntry(kBase));
    for (std::uint64_t s = 1; s <= 8; ++s)
        EXPECT_TRUE(knowsIndentEntry(kBase + s)) << s;
        // The child after fork is another thread: it knows of no entry, and notes its own afresh.
#if ZIR_TEST_HAS_FORK
    const pid_t child = ::fork();
    ASSERT_NE(child, -1);
    if (child == 0) {
        currentThread(); // the entry of the child's thread
        if (knowsIndentEntry(kBase + 8))
            ::_exit(1);
        noteIndentEntry(kBase + 9);
        ::_exit(knowsIndentEntry(kBase + 9) && !knowsIndentEntry(kBase + 8) ? 0 : 2);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
#endif
}
