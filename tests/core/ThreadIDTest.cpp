/*
 * Compares ThreadID with the thread number the system reports, within one thread, between threads
 * and across fork. Both sides are compared as decimal text. Results from a second thread go into
 * captured locals, which are read only after join().
 */
#include <zir/core/ThreadID.h>

#include "support/Process.h"

#include <gtest/gtest.h>

#if ZIR_TEST_HAS_FORK
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <string>
#include <thread>

using ZIR::ThreadID;

namespace {

std::string text(const ZIR::String& s) {
    return std::string(s.begin(), s.end());
}

std::string kernelThreadId() {
    return std::to_string(ZIRTest::systemThreadId());
}

} // namespace

TEST(ThreadID, OneThreadOneIdentity) {
    const ThreadID a;
    const ThreadID b;
    EXPECT_TRUE(a == b);
    EXPECT_FALSE(a < b);
    EXPECT_FALSE(b < a);
}

TEST(ThreadID, IsTheKernelThreadId) {
    EXPECT_EQ(text(ThreadID().asString()), kernelThreadId());
    std::string inThread, kernelInThread;
    std::thread([&] {
        inThread = text(ThreadID().asString());
        kernelInThread = kernelThreadId();
    }).join();
    EXPECT_EQ(inThread, kernelInThread);
}

// The calling thread is still alive while the other takes its identity; a system may reuse the
// number of a thread that has ended.
TEST(ThreadID, LiveThreadsDiffer) {
    const ThreadID mine;
    ThreadID other(ThreadID::no_such_thread{});
    std::thread([&] { other = ThreadID(); }).join();
    EXPECT_FALSE(mine == other);
    EXPECT_TRUE(mine < other || other < mine);
}

TEST(ThreadID, NoSuchThreadIsZeroAndFirst) {
    const ThreadID none(ThreadID::no_such_thread{});
    EXPECT_TRUE(none == ThreadID(ThreadID::no_such_thread{}));
    EXPECT_TRUE(none < ThreadID());
    EXPECT_FALSE(ThreadID() < none);
    EXPECT_FALSE(none == ThreadID());
    EXPECT_EQ(text(none.asString()), "0");
}

// The identity is cached per thread: the child of a fork must not keep its parent's.
TEST(ThreadID, ChildAfterForkHasItsOwnIdentity) {
#if !ZIR_TEST_HAS_FORK
    GTEST_SKIP() << ZIRTest::kNoFork;
#else
    // Asking before the fork fills the parent's cache, so the child starts with a stale copy to
    // get rid of.
    const std::string parent = text(ThreadID().asString());
    const pid_t child = ::fork();
    ASSERT_NE(child, -1);
    if (child == 0) {
        const std::string mine = text(ThreadID().asString());
        // The child's only thread is its main thread, whose number equals the process id.
        const bool ok = mine == std::to_string(::getpid()) && mine != parent && mine == kernelThreadId();
        ::_exit(ok ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    // The exit status means something only if the child exited normally, not by a signal.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
#endif
}
