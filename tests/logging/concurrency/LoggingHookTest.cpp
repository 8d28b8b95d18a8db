// Allocation hooks that use logging themselves: the library calls a hook without holding a lock of
// its own, so a hook may query logs (configured or not) and write to them, also from inside a
// log's first query and while other threads configure and write logs. Each case runs in a child
// process with a time bound, so that a deadlock is a failed test and a corrupted heap a crash.

#include "logging/LoggingTestSupport.h"

#include <zir/core/CoreLibrary.h>
#include <zir/core/logging/FunctionLogger.h>
#include <zir/core/logging/LogManager.h>
#include <zir/core/memory/ZIRMemory.h>

#include "support/Environment.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <mutex>
#include <new>
#include <set>
#include <string>
#include <thread>
#include <vector>

using ZIR::Core::Library;
using ZIR::Logging::FunctionLogger;
using ZIR::Logging::LogManager;
using ZIRLogTest::childCheck;
using ZIRLogTest::childFailures;

namespace {

void* plainAllocate(std::size_t size) {
    void* p = std::malloc(size == 0 ? 1 : size);
    if (p == nullptr)
        throw std::bad_alloc();
    return p;
}

void plainDeallocate(void* block, ZIR::MemoryType, const char*, int) {
    std::free(block);
}

// The hook's own calls into the library allocate too; those reach the hook again and must not
// log (or lock) a second time on the same thread.
thread_local bool tlsInHook = false;

struct HookScope {
    bool entered;
    HookScope() : entered(!tlsInHook) { tlsInHook = true; }
    ~HookScope() {
        if (entered)
            tlsInHook = false;
    }
};

// ---- a hook that makes first queries while the table grows for another ----------------------

const LogManager::LogIndex kOuter{1000, "HOOKOUTER"};
const LogManager::LogIndex kInner{2000, "HOOKINNER"};
const LogManager::LogIndex kSameTarget{3000, "HOOKSAME"};
std::atomic<int> reentries{0};

void* reentrantAllocate(std::size_t size, ZIR::MemoryType, const char*, int) {
    if (reentries.load() > 0) {
        HookScope scope;
        if (scope.entered && reentries.fetch_sub(1) > 0) {
            // A higher number than the outer query's: the table grows again inside its growth.
            LogManager& manager = LogManager::instance();
            ZIRLogTest::writeLine(kInner, "from the hook, inner enabled " +
                                              std::to_string(manager.isEnabled(kInner)));
            // A log on the outer log's target, configured while the outer one is.
            ZIRLogTest::writeLine(kSameTarget, "same target from the hook");
        }
    }
    return plainAllocate(size);
}

} // namespace

TEST(LoggingHooks, FirstQueriesFromAHookWhileTheTableGrows) {
    ZIRLogTest::TempFile outerFile("outer"), innerFile("inner");
    const ZIRLogTest::ChildOutcome outcome = ZIRLogTest::inChild(ZIRLogTest::kChildTimeBound, [&] {
        ::setenv("HOOKOUTER_LOG", outerFile.c_str(), 1);
        ::setenv("HOOKSAME_LOG", outerFile.c_str(), 1);
        ::setenv("HOOKINNER_LOG", innerFile.c_str(), 1);
        ZIR::setAllocationDeallocationFunction(&reentrantAllocate, &plainDeallocate);
        Library::initialize();
        LogManager& manager = LogManager::instance();
        reentries = 1;
        const bool outer = manager.isEnabled(kOuter);
        childCheck(reentries.load() <= 0, "the hook ran inside the first query");
        childCheck(outer, "the outer log is enabled");
        childCheck(manager.isEnabled(kInner), "the inner log is enabled");
        childCheck(manager.isEnabled(kSameTarget), "the log on the outer target is enabled");
        childCheck(&manager.getLogStream(kOuter) == &manager.getLogStream(kSameTarget),
                   "both logs of one target share its stream");
        ZIRLogTest::writeLine(kOuter, "outer");
        ZIRLogTest::writeLine(kInner, "inner");
        Library::terminate();
        childCheck(ZIRLogTest::readFile(innerFile.path()) == " from the hook, inner enabled 1\n inner\n",
                   "inner file: \"" + ZIRLogTest::readFile(innerFile.path()) + "\"");
        childCheck(ZIRLogTest::readFile(outerFile.path()) == " same target from the hook\n outer\n",
                   "outer file: \"" + ZIRLogTest::readFile(outerFile.path()) + "\"");
        return childFailures() == 0 ? 0 : 1;
    });
    EXPECT_TRUE(outcome.ok()) << outcome.describe();
}

namespace {

// ---- a hook that queries the log whose first query called it --------------------------------

const LogManager::LogIndex kSelf{7, "HOOKSELFQUERY"};
std::atomic<bool> selfReady{false};
std::atomic<int> selfQueries{0};
std::atomic<int> selfAnswersTrue{0};

void* selfQueryingAllocate(std::size_t size, ZIR::MemoryType, const char*, int) {
    HookScope scope;
    if (scope.entered && selfReady.load()) {
        ++selfQueries;
        if (LogManager::instance().isEnabled(kSelf))
            ++selfAnswersTrue;
    }
    return plainAllocate(size);
}

} // namespace

// A log's first query calls the hook, which asks about that very log: the answer is that of a
// disabled log until the first query has configured it, and nothing recurses or breaks.
TEST(LoggingHooks, AHookAskingAboutTheLogBeingConfigured) {
    ZIRLogTest::TempFile file("self");
    const ZIRLogTest::ChildOutcome outcome = ZIRLogTest::inChild(ZIRLogTest::kChildTimeBound, [&] {
        ::setenv("HOOKSELFQUERY_LOG", file.c_str(), 1);
        ZIR::setAllocationDeallocationFunction(&selfQueryingAllocate, &plainDeallocate);
        Library::initialize();
        selfReady = true;
        childCheck(LogManager::instance().isEnabled(kSelf), "the log is enabled after its first query");
        childCheck(selfQueries.load() > 0, "the hook ran during the first query");
        childCheck(selfAnswersTrue.load() == 0, "during its first query the log answered as enabled " +
                                                    std::to_string(selfAnswersTrue.load()) + " times");
        // Another log's first query allocates: now the hook finds the first log enabled.
        LogManager::instance().isEnabled({8, "HOOKSELFQUERYANOTHERLOG"});
        childCheck(selfAnswersTrue.load() > 0, "the hook sees the log enabled once it is");
        ZIRLogTest::writeLine(kSelf, "written");
        selfReady = false;
        Library::terminate();
        childCheck(ZIRLogTest::readFile(file.path()) == " written\n",
                   "file: \"" + ZIRLogTest::readFile(file.path()) + "\"");
        return childFailures() == 0 ? 0 : 1;
    });
    EXPECT_TRUE(outcome.ok()) << outcome.describe();
}

namespace {

// ---- a hook that takes the host's own lock and then logs ------------------------------------

std::mutex hostLock;
std::atomic<bool> hostLogging{false};
const LogManager::LogIndex kHostLog{1, "HOOKHOSTLOCKED"};
const LogManager::LogIndex kTraced{2, "HOOKHOSTTRACED"};

// Every allocation takes the host's lock; while it holds it, the hook queries and writes a log.
void* lockingAllocate(std::size_t size, ZIR::MemoryType, const char*, int) {
    HookScope scope;
    if (scope.entered) {
        std::lock_guard<std::mutex> lock(hostLock);
        if (hostLogging.load())
            ZIRLogTest::writeLine(kHostLog, "allocation in the host's lock");
    }
    return plainAllocate(size);
}

void lockingDeallocate(void* block, ZIR::MemoryType, const char*, int) {
    HookScope scope;
    if (scope.entered) {
        std::lock_guard<std::mutex> lock(hostLock);
    }
    std::free(block);
}

} // namespace

// Threads configure new logs (each first query allocates) and new threads trace their first
// function on a shared target (a thread's first trace makes its indentation entry) while hooks,
// holding the host's lock, query and write logs. With a hook called under a library lock this
// deadlocks within seconds.
TEST(LoggingHooks, AHookThatTakesTheHostsLockAndLogs) {
    ZIRLogTest::TempFile file("host-lock");
    constexpr int kThreads = 4;
    constexpr int kRounds = 1000;
    const ZIRLogTest::ChildOutcome outcome = ZIRLogTest::inChild(ZIRLogTest::kChildTimeBound, [&] {
        ::setenv("HOOKHOSTLOCKED_LOG", file.c_str(), 1);
        ::setenv("HOOKHOSTTRACED_LOG", file.c_str(), 1);
        ZIR::setAllocationDeallocationFunction(&lockingAllocate, &lockingDeallocate);
        Library::initialize();
        ZIRLogTest::writeLine(kHostLog, "configured");
        hostLogging = true;
        std::vector<std::thread> threads;
        for (int t = 0; t < kThreads; ++t) {
            threads.emplace_back([t] {
                for (int i = 0; i < kRounds; ++i) {
                    // A name long enough that the variable names it forms need heap blocks.
                    static const char* const kUnsetName = "HOOKHOSTLOCKEDBUTNEVERSET";
                    const unsigned number = 100u + static_cast<unsigned>(t * kRounds + i);
                    LogManager::instance().isEnabled({number, kUnsetName});
                    if (i % 10 == 0) {
                        std::thread([] { FunctionLogger trace("Hook", "firstTrace", kTraced); }).join();
                    }
                }
            });
        }
        for (std::thread& thread : threads)
            thread.join();
        hostLogging = false;
        Library::terminate();
        const std::vector<std::string> lines = ZIRLogTest::splitLines(ZIRLogTest::readFile(file.path()));
        std::size_t traces = 0;
        for (const std::string& line : lines)
            traces += line == " Enter Hook::firstTrace" || line == " Exit  Hook::firstTrace";
        childCheck(traces == 2u * kThreads * (kRounds / 10),
                   "every trace line once, got " + std::to_string(traces));
        childCheck(!lines.empty() && lines[0] == " configured", "the first line");
        return childFailures() == 0 ? 0 : 1;
    });
    EXPECT_TRUE(outcome.ok()) << outcome.describe();
}
