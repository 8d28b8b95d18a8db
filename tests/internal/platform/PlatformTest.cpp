// The operating-system layer, against what its callers rely on.

#include "core/platform/Platform.h"
#include "support/MachineCode.h"

#include "support/Environment.h"

#include "support/GuardedPage.h"
#include "support/Process.h"

#include <gtest/gtest.h>

#if defined(_WIN32)
#include <fcntl.h>
#include <io.h>
#include <unistd.h>
#else
#include <sys/ptrace.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <thread>

using namespace ZIR;

namespace {

using ZIRTest::pageSize;

#if ZIR_TEST_HAS_FORK
// Runs check in a child process and returns its verdict.
template <class Check> bool inChild(Check check) {
    // The check runs on a copy of the process, so only its bool comes back: counters it changes,
    // or expectations that fail in it, do not reach the parent. The child leaves through _exit,
    // which skips the exit handlers and does not write out stdio buffers copied from the parent.
    const pid_t child = ::fork();
    if (child == 0)
        ::_exit(check() ? 0 : 1);
    int status = 0;
    // child > 0 has to be tested first, because waitpid with -1 would wait for any child. A child
    // ended by a signal counts as false.
    return child > 0 && ::waitpid(child, &status, 0) == child && WIFEXITED(status) &&
           WEXITSTATUS(status) == 0;
}
#endif

} // namespace

TEST(Platform, ExecutableMemoryIsWritableAndReleasedWhole) {
    // Five bytes past three pages, so the last byte checked below lies on a fourth page.
    const std::size_t size = 3 * pageSize() + 5;
    unsigned char* region = static_cast<unsigned char*>(Internal::Platform::allocateExecutableMemory(size));
    ASSERT_NE(region, nullptr);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(region) % pageSize(), 0u);
    std::memset(region, 0xab, size);
    EXPECT_EQ(region[size - 1], 0xab);
    // The release gets the address alone; the size is not passed back.
    Internal::Platform::releaseExecutableMemory(region);

    // Size 0 still has to give an address that can be released, so callers need no special case.
    void* empty = Internal::Platform::allocateExecutableMemory(0);
    EXPECT_NE(empty, nullptr);
    Internal::Platform::releaseExecutableMemory(empty);
    Internal::Platform::releaseExecutableMemory(nullptr); // does nothing
}

#ifdef ZIR_TEST_MACHINE_CODE
TEST(Platform, ExecutableMemoryRuns) {
    void* region = Internal::Platform::allocateExecutableMemory(sizeof ZIRTest::kReturnFortyTwo);
    ASSERT_NE(region, nullptr);
    EXPECT_EQ(ZIRTest::runReturnFortyTwo(region), 42);
    Internal::Platform::releaseExecutableMemory(region);
}
#endif

TEST(Platform, ExecutableMemoryRefusesImpossibleSizes) {
    // Rounding SIZE_MAX up to whole pages would wrap to 0. The size in the next line survives the
    // rounding but wraps once a page is added. Both have to give null, not a small region.
    EXPECT_EQ(Internal::Platform::allocateExecutableMemory(SIZE_MAX), nullptr);
    EXPECT_EQ(Internal::Platform::allocateExecutableMemory(SIZE_MAX - pageSize()), nullptr);
}

// Nanoseconds on Linux; on Windows the performance counter's own frequency.
TEST(Platform, CounterIsMonotonicNanoseconds) {
#if defined(_WIN32)
    EXPECT_GT(Internal::Platform::queryPerformanceFrequency(), 0);
#else
    EXPECT_EQ(Internal::Platform::queryPerformanceFrequency(), 1000000000LL);
#endif
    const long long first = Internal::Platform::queryPerformanceCounter();
    const long long second = Internal::Platform::queryPerformanceCounter();
    EXPECT_GT(first, 0);
    // Equal readings are allowed, since both calls may fall into the same tick.
    EXPECT_LE(first, second);
}

TEST(Platform, CalendarTimeIsNow) {
    const std::time_t before = std::time(nullptr);
    // Bracketed by two readings of the standard clock, so the test also holds when the second
    // changes in between.
    const std::time_t now = Internal::Platform::calendarTime();
    const std::time_t after = std::time(nullptr);
    EXPECT_LE(before, now);
    EXPECT_LE(now, after);
}

TEST(Platform, LocalTimeFollowsTheZoneOfTheMoment) {
    std::tm t{};
    ::setenv("TZ", "UTC0", 1);
    // Time 0 is midnight of 1 January 1970 in UTC. tm_year counts from 1900 and tm_mon from 0,
    // hence 70 and 0 below.
    ASSERT_TRUE(Internal::Platform::localTime(0, t));
    EXPECT_EQ(t.tm_year, 70);
    EXPECT_EQ(t.tm_mon, 0);
    EXPECT_EQ(t.tm_mday, 1);
    EXPECT_EQ(t.tm_hour, 0);
    ::setenv("TZ", "XXX-5", 1); // five hours east of UTC
    // The same time is asked again after the zone has changed, so a zone remembered from the first
    // call would still give hour 0. In a TZ string the offset counts westwards, which makes -5
    // east.
    ASSERT_TRUE(Internal::Platform::localTime(0, t));
    EXPECT_EQ(t.tm_hour, 5);
}

TEST(Platform, ThreadIdsAreNonZeroAndPerThread) {
    const std::uint32_t mine = Internal::Platform::queryCurrentThreadId();
    // Holds only while the test body runs on the main thread.
    EXPECT_EQ(mine, static_cast<std::uint32_t>(ZIRTest::mainThreadId()));
    std::uint32_t other = 0;
    // The join comes before other is read, so the plain variable needs no lock.
    std::thread([&] { other = Internal::Platform::queryCurrentThreadId(); }).join();
    EXPECT_NE(other, 0u);
    EXPECT_NE(other, mine);
}

namespace {
// The handlers capture nothing and count in these globals. After a fork each process has its own
// copy.
std::atomic<int> prepared{0};
std::atomic<int> resumed{0};
std::atomic<int> childRan{0};
} // namespace

TEST(Platform, ForkHandlersRunOnEachSide) {
#if !ZIR_TEST_HAS_FORK
    // Nothing to run around a fork, and nothing refuses the registration.
    EXPECT_TRUE(Internal::Platform::registerForkHandlers([] {}, nullptr, [] {}));
    GTEST_SKIP() << ZIRTest::kNoFork;
#else
    // Handlers cannot be removed: registered once, however often the test runs in this process.
    static const bool registered =
        Internal::Platform::registerForkHandlers([] { ++prepared; }, [] { ++resumed; }, [] { ++childRan; });
    ASSERT_TRUE(registered);
    // Null is accepted for each of the three handlers.
    EXPECT_TRUE(Internal::Platform::registerForkHandlers(nullptr, nullptr, nullptr));
    // The counters may already be above zero, from a repeated run or another fork in this process,
    // so the checks compare with the values taken here.
    const int preparedBefore = prepared.load();
    const int resumedBefore = resumed.load();
    // The prepare handler ran before the split, so the child's copy already shows its increment;
    // resumed has not moved, because that handler belongs to the parent. childRan is 1 on each
    // repeat, since the parent's copy stays 0.
    EXPECT_TRUE(inChild([=] {
        return prepared.load() == preparedBefore + 1 && resumed.load() == resumedBefore &&
               childRan.load() == 1;
    }));
    EXPECT_EQ(prepared.load(), preparedBefore + 1);
    EXPECT_EQ(resumed.load(), resumedBefore + 1);
    EXPECT_EQ(childRan.load(), 0);
#endif
}

// Linux: standard error, what a debugger session shows of the process. Windows: the debugger's own
// channel (DebuggerTarget.TextReachesTheDebuggerSession reads it there), never standard error.
TEST(Platform, DebuggerOutputGoesToStandardError) {
    int pipeEnds[2];
#if defined(_WIN32)
    ASSERT_EQ(::_pipe(pipeEnds, 4096, _O_BINARY), 0);
    const std::string expected;
#else
    ASSERT_EQ(::pipe(pipeEnds), 0);
    const std::string expected = "to the debugger";
#endif
    // Keeps the real standard error, which is put back before any result is checked.
    const int savedError = ::dup(STDERR_FILENO);
    ASSERT_GE(savedError, 0);
    ::dup2(pipeEnds[1], STDERR_FILENO);
    Internal::Platform::outputDebugString("to the debugger");
    // An empty text must add nothing to the output, not even a line end.
    Internal::Platform::outputDebugString("");
    ::dup2(savedError, STDERR_FILENO);
    ::close(savedError);
    ::close(pipeEnds[1]);
    char text[64] = {};
    // Both write ends of the pipe are closed by now, the one on standard error through its
    // restoring. An empty pipe therefore gives 0 at once; with a write end open, the Windows case
    // would wait here for ever.
    const auto n = ::read(pipeEnds[0], text, sizeof text - 1);
    ::close(pipeEnds[0]);
    EXPECT_EQ(std::string(text, n > 0 ? static_cast<std::size_t>(n) : 0), expected);
}

// A process that nobody traces has no debugger; one whose parent traces it has one. (On Windows the
// debugged case is DebuggerTarget.TextReachesTheDebuggerSession: the probe's text shows only there.)
TEST(Platform, DebuggerPresenceIsATracer) {
#if defined(_WIN32)
    EXPECT_FALSE(Internal::Platform::isDebuggerPresent());
#else
    // Asked in a child, because a debugger attached to the test itself does not trace its children
    // unless it is told to.
    EXPECT_TRUE(inChild([] { return !Internal::Platform::isDebuggerPresent(); }));
    // Forked by hand instead of through inChild, since three results are needed: 0 for a tracer
    // seen, 1 for none seen, 2 for tracing refused.
    const pid_t child = ::fork();
    ASSERT_NE(child, -1);
    if (child == 0) {
        // Makes the parent the tracer. The child raises no signal afterwards, so the parent's
        // waitpid sees its exit and no stop.
        if (::ptrace(PTRACE_TRACEME, 0, nullptr, nullptr) != 0)
            ::_exit(2);
        ::_exit(Internal::Platform::isDebuggerPresent() ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    if (WEXITSTATUS(status) == 2)
        GTEST_SKIP() << "this system does not let a process be traced";
    EXPECT_EQ(WEXITSTATUS(status), 0);
#endif
}

TEST(Platform, ProcessorFeatures) {
#if defined(__x86_64__)
    EXPECT_TRUE(Internal::Platform::processorHasSSE2()); // every x86-64 processor has SSE2
#else
    EXPECT_FALSE(Internal::Platform::processorHasSSE2());
#endif
}
