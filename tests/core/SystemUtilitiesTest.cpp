#include <zir/core/SimpleTimer.h>
#include <zir/core/SystemUtilities.h>
#include <zir/core/ThreadID.h>

#include <gtest/gtest.h>

#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <string>
#include <thread>

using ZIR::ThreadID;
using ZIR::Core::Util::SimpleTimer;

namespace {

std::string text(const ZIR::String& s) {
    return std::string(s.begin(), s.end());
}

std::string kernelThreadId() {
    return std::to_string(static_cast<long>(::syscall(SYS_gettid)));
}

} // namespace

// ---- getNumberOfCores ------------------------------------------------------------------------

TEST(NumberOfCores, UnsetGivesOne) {
    ::unsetenv("NUMBER_OF_PROCESSORS");
    EXPECT_EQ(ZIR::getNumberOfCores(), 1);
}

TEST(NumberOfCores, FollowsAtoiAndClampsOutsideInt) {
    struct Case {
        const char* value;
        int expected;
    };
    const Case cases[] = {
        {"8", 8},
        {"512", 512},         // no upper limit
        {"12abc", 12},        // digits up to the first other character
        {" \t\n\v\f\r+7", 7}, // leading white space as isspace, then a sign
        {"0", 1},
        {"-3", 1},
        {"abc", 1},
        {"", 1},
        {"+", 1},
        {"- 5", 1}, // no blank between sign and digits
        {"0009", 9},
        {"2147483647", INT_MAX},
        {"2147483648", INT_MAX},
        {"99999999999999999999999", INT_MAX},
        {"-2147483648", 1},
        {"-99999999999999999999999", 1},
    };
    for (const Case& c : cases) {
        ::setenv("NUMBER_OF_PROCESSORS", c.value, 1);
        EXPECT_EQ(ZIR::getNumberOfCores(), c.expected) << "NUMBER_OF_PROCESSORS=\"" << c.value << "\"";
    }
}

TEST(NumberOfCores, IsReadAfreshOnEveryCall) {
    ::setenv("NUMBER_OF_PROCESSORS", "4", 1);
    EXPECT_EQ(ZIR::getNumberOfCores(), 4);
    ::setenv("NUMBER_OF_PROCESSORS", "6", 1);
    EXPECT_EQ(ZIR::getNumberOfCores(), 6);
    ::unsetenv("NUMBER_OF_PROCESSORS");
    EXPECT_EQ(ZIR::getNumberOfCores(), 1);
}

// ---- SimpleTimer ---------------------------------------------------------------------------

TEST(SimpleTimer, AnswersMinusOneUntilStarted) {
    SimpleTimer fresh;
    EXPECT_EQ(fresh.getElapsedTime(0), -1.0);
    EXPECT_EQ(fresh.getElapsedTime(1), -1.0);
    SimpleTimer onlyStopped;
    onlyStopped.stopTimer();
    EXPECT_EQ(onlyStopped.getElapsedTime(0), -1.0);
    EXPECT_EQ(onlyStopped.getElapsedTime(7), -1.0);
}

TEST(SimpleTimer, UnitsScaleOneSpan) {
    SimpleTimer timer;
    timer.startTimer();
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
    timer.stopTimer();
    const double ms = timer.getElapsedTime(0);
    const double us = timer.getElapsedTime(1);
    EXPECT_GT(ms, 0.0);
    EXPECT_DOUBLE_EQ(us, ms * 1000.0);
    EXPECT_EQ(timer.getElapsedTime(2), 0.0);
    EXPECT_EQ(timer.getElapsedTime(-1), 0.0);
}

TEST(SimpleTimer, ReadingStopsTheTimerUntilTheNextStart) {
    SimpleTimer timer;
    timer.startTimer();
    const double first = timer.getElapsedTime(0);
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
    EXPECT_EQ(timer.getElapsedTime(0), first);
    EXPECT_GE(first, 0.0);

    timer.startTimer();
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
    const double second = timer.getElapsedTime(0);
    EXPECT_GT(second, 0.0);
    EXPECT_NE(second, first);
}

TEST(SimpleTimer, CopyCarriesTheState) {
    SimpleTimer timer;
    timer.startTimer();
    timer.stopTimer();
    SimpleTimer copy;
    copy = timer;
    EXPECT_EQ(copy.getElapsedTime(1), timer.getElapsedTime(1));
    EXPECT_GE(copy.getElapsedTime(1), 0.0);
}

// ---- ThreadID ------------------------------------------------------------------------------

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
    const std::string parent = text(ThreadID().asString());
    const pid_t child = ::fork();
    ASSERT_NE(child, -1);
    if (child == 0) {
        const std::string mine = text(ThreadID().asString());
        const bool ok = mine == std::to_string(::getpid()) && mine != parent && mine == kernelThreadId();
        ::_exit(ok ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

// ---- KOB address lookup --------------------------------------------------------------------

namespace {
void* lookupA(const char*, const char*, const char*) {
    return nullptr;
}
void* lookupB(const char* a, const char*, const char*) {
    return const_cast<char*>(a);
}
} // namespace

TEST(KOBGetAddressProc, NullUntilSetThenTheLastValue) {
    EXPECT_EQ(ZIR::GetKOBGetAddressProc(), nullptr);
    ZIR::SetKOBGetAddressProc(&lookupA);
    EXPECT_EQ(ZIR::GetKOBGetAddressProc(), &lookupA);
    ZIR::SetKOBGetAddressProc(&lookupB);
    EXPECT_EQ(ZIR::GetKOBGetAddressProc(), &lookupB);
    ZIR::SetKOBGetAddressProc(nullptr);
    EXPECT_EQ(ZIR::GetKOBGetAddressProc(), nullptr);
}
