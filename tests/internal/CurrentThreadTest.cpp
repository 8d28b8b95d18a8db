// The calling thread's identity: the system's number and its text, one entry per thread, asked
// again in the child after fork.

#include "core/CurrentThread.h"

#include "core/platform/Platform.h"

#include "support/Process.h"

#include <gtest/gtest.h>

#if ZIR_TEST_HAS_FORK
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <cstdint>
#include <string>
#include <thread>

using namespace ZIR;
using namespace ZIR::Internal;

TEST(CurrentThread, ThreadEntryIsTheSystemIdInDecimal) {
    const CurrentThread& entry = currentThread();
    EXPECT_EQ(entry.id, Internal::Platform::queryCurrentThreadId());
    EXPECT_EQ(std::string(entry.text()), std::to_string(entry.id));
    EXPECT_EQ(&currentThread(), &entry); // the same entry for the thread's life
    EXPECT_EQ(entry.id, static_cast<std::uint32_t>(ZIRTest::mainThreadId())); // this is the main thread
}

TEST(CurrentThread, EachThreadHasItsOwnEntry) {
    const CurrentThread& mine = currentThread();
    const std::uint32_t myId = mine.id;
    std::uint32_t otherId = 0;
    std::string otherText;
    const CurrentThread* otherEntry = nullptr;
    std::thread([&] {
        otherEntry = &currentThread();
        otherId = otherEntry->id;
        otherText = std::string(otherEntry->text());
    }).join();
    EXPECT_NE(otherId, 0u);
    EXPECT_NE(otherId, myId);
    EXPECT_NE(otherEntry, &mine);
    EXPECT_EQ(otherText, std::to_string(otherId));
    EXPECT_EQ(currentThread().id, myId);
}

// Only the forking thread lives on in the child, and it must not keep its parent's identity.
TEST(CurrentThread, ChildAfterForkAsksAgain) {
#if !ZIR_TEST_HAS_FORK
    GTEST_SKIP() << ZIRTest::kNoFork;
#else
    const std::uint32_t parent = currentThread().id;
    const pid_t child = ::fork();
    ASSERT_NE(child, -1);
    if (child == 0) {
        const CurrentThread& entry = currentThread();
        const bool ok = entry.id != parent && entry.id == static_cast<std::uint32_t>(::getpid()) &&
                        std::string(entry.text()) == std::to_string(entry.id);
        ::_exit(ok ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(currentThread().id, parent);
#endif
}
