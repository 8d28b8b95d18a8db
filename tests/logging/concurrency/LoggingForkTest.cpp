// fork() while other threads log: a child of a process whose threads are writing can query and
// write logs at once (no lock is left held by a thread that does not exist in the child), and no
// text buffered in the parent at the fork is written twice.

#include "logging/LoggingTestSupport.h"

#include <zir/core/CoreLibrary.h>
#include <zir/core/logging/FunctionLogger.h>
#include <zir/core/logging/LogLine.h>
#include <zir/core/logging/LogManager.h>

#include "support/Environment.h"

#include "support/Process.h"

#include <gtest/gtest.h>

#if !ZIR_TEST_HAS_FORK

TEST(LoggingFork, ChildrenForkedMidWriteLogAndNoTextIsWrittenTwice) {
    GTEST_SKIP() << ZIRTest::kNoFork;
}
TEST(LoggingFork, ForkInsideALineWhileAnotherThreadWaitsForItsStream) {
    GTEST_SKIP() << ZIRTest::kNoFork;
}
TEST(LoggingFork, TheChildKeepsTheForkingThreadsIndentation) {
    GTEST_SKIP() << ZIRTest::kNoFork;
}

#else

#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <map>
#include <string>
#include <thread>
#include <vector>

using ZIR::Core::Library;
using ZIR::Logging::FunctionLogger;
using ZIR::Logging::LogManager;
using ZIRLogTest::childCheck;
using ZIRLogTest::childFailures;

namespace {

constexpr int kWriters = 3;
constexpr int kForks = 40;
// Lines the writers may write for each fork, together: they are writing when it forks, and a
// child that hangs does not leave them writing a file without end.
constexpr long kLinesPerFork = 300;

const LogManager::LogIndex kForkLog{0, "FORKMIDWRITE"};
// A second log on its own target, first queried only in the children.
const LogManager::LogIndex kChildLog{1, "FORKCHILDONLY"};

// How often each line stands in a file; trace lines are counted apart, lines of no known form are
// broken (torn, or two lines run together).
struct Seen {
    std::map<std::string, int> lines;
    int traces = 0;
    int broken = 0;
};

bool endsWith(const std::string& s, const std::string& end) {
    return s.size() >= end.size() && s.compare(s.size() - end.size(), end.size(), end) == 0;
}

Seen countLines(const std::string& text) {
    Seen seen;
    for (const std::string& line : ZIRLogTest::splitLines(text)) {
        if (line == " Enter Fork::writer" || line == " Exit  Fork::writer" || line == " Enter Fork::child" ||
            line == " Exit  Fork::child")
            ++seen.traces;
        else if (line.size() > 2 && line[0] == ' ' && line[1] != ' ' && endsWith(line, "."))
            ++seen.lines[line];
        else
            ++seen.broken;
    }
    return seen;
}

} // namespace

TEST(LoggingFork, ChildrenForkedMidWriteLogAndNoTextIsWrittenTwice) {
    ZIRLogTest::TempFile file("fork"), childFile("fork-child");
    ::setenv("FORKMIDWRITE_LOG", file.c_str(), 1);
    ::setenv("FORKCHILDONLY_LOG", childFile.c_str(), 1);
    Library::initialize();
    ASSERT_TRUE(LogManager::instance().isEnabled(kForkLog));

    std::atomic<bool> stop{false};
    std::atomic<long> budget{0};
    std::atomic<int> written[kWriters] = {};
    std::vector<std::thread> writers;
    for (int t = 0; t < kWriters; ++t) {
        writers.emplace_back([t, &stop, &budget, &written] {
            for (int i = 0; !stop.load();) {
                // Without budget a writer waits (it never ends before the test does: a child must
                // not see a thread of its parent's that ended without being joined, a thread leak
                // to ThreadSanitizer).
                if (budget.fetch_sub(1) <= 0) {
                    budget.fetch_add(1);
                    std::this_thread::sleep_for(std::chrono::microseconds(100));
                    continue;
                }
                // Traced lines too: the indentation table is shared with the children.
                if (i % 7 == 0) {
                    FunctionLogger trace("Fork", "writer", kForkLog);
                }
                ZIRLogTest::writeLine(kForkLog,
                                      "writer " + std::to_string(t) + " line " + std::to_string(i) + ".");
                written[t] = ++i;
            }
        });
    }

    std::vector<std::string> failures;
    // A child that hangs costs the whole time bound: three are enough to tell.
    for (int k = 0; k < kForks && failures.size() < 3; ++k) {
        // Fork while the writers are at work, half-way through their budget.
        budget += kLinesPerFork;
        while (budget.load() > kLinesPerFork / 2)
            std::this_thread::yield();
        const auto started = std::chrono::steady_clock::now();
        const pid_t child = ::fork();
        if (child == 0) {
            // Only this thread lives on: it queries and writes at once, a new log included.
            const bool ok = ZIRLogTest::writeLine(kForkLog, "child " + std::to_string(k) + ".") &&
                            ZIRLogTest::writeLine(kChildLog, "child " + std::to_string(k) + " alone.");
            { FunctionLogger trace("Fork", "child", kForkLog); }
            Library::terminate(); // writes out the child's lines and closes its files
            // The child ends through exec (which needs nothing of the library): a process that
            // exits instead would hold its parent's threads' blocks, which a memory checker
            // counts as lost at exit.
            if (ok)
                ::execl("/bin/true", "true", static_cast<char*>(nullptr));
            ::_exit(ok ? 0 : 3);
        }
        ASSERT_GT(child, 0);
        int status = 0;
        bool ended = false;
        while (!ended && std::chrono::steady_clock::now() - started <
                             std::chrono::seconds(ZIRLogTest::kChildTimeBound)) {
            ended = ::waitpid(child, &status, WNOHANG) == child;
            if (!ended)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        if (!ended) {
            ::kill(child, SIGKILL);
            ::waitpid(child, &status, 0);
            failures.push_back("child " + std::to_string(k) + " still running after " +
                               std::to_string(ZIRLogTest::kChildTimeBound) + " s");
        } else if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            failures.push_back("child " + std::to_string(k) + " ended with status " + std::to_string(status));
        }
    }
    stop = true;
    for (std::thread& writer : writers)
        writer.join();
    Library::terminate();

    for (const std::string& failure : failures)
        ADD_FAILURE() << failure;
    EXPECT_TRUE(failures.empty());

    // Every line once: the writers' numbered lines, the children's, and the trace lines.
    const Seen seen = countLines(ZIRLogTest::readFile(file.path()));
    EXPECT_EQ(seen.broken, 0);
    int missing = 0, repeated = 0;
    for (int t = 0; t < kWriters; ++t) {
        for (int i = 0; i < written[t].load(); ++i) {
            const std::map<std::string, int>::const_iterator it =
                seen.lines.find(" writer " + std::to_string(t) + " line " + std::to_string(i) + ".");
            missing += it == seen.lines.end();
            repeated += it != seen.lines.end() && it->second > 1;
        }
    }
    EXPECT_EQ(missing, 0);
    EXPECT_EQ(repeated, 0);
    if (failures.empty()) {
        for (int k = 0; k < kForks; ++k) {
            const std::map<std::string, int>::const_iterator it =
                seen.lines.find(" child " + std::to_string(k) + ".");
            EXPECT_TRUE(it != seen.lines.end() && it->second == 1) << "child " << k;
        }
        EXPECT_EQ(seen.traces % 2, 0);
        // Each child opened (and so truncated) the target of the log only children use.
        EXPECT_EQ(ZIRLogTest::readFile(childFile.path()),
                  " child " + std::to_string(kForks - 1) + " alone.\n");
    }
}

namespace {

const LogManager::LogIndex kHeldLog{2, "FORKHELD"};
const LogManager::LogIndex kOtherLog{3, "FORKOTHER"};
std::atomic<bool> otherHeld{false};

int waitForTheHeldLog() {
    otherHeld = true;
    ZIR_LOG(kHeldLog, 0) << "from the other thread";
    return 1;
}

// Called from inside a line of kHeldLog: forks once the other thread holds kOtherLog's stream and
// waits for kHeldLog's. The child writes to both logs (the stream it holds through its copy of
// the line, and the one a thread of the parent held) and ends.
pid_t forkInsideTheLine() {
    while (!otherHeld.load())
        std::this_thread::yield();
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    const pid_t child = ::fork();
    if (child == 0) {
        ZIR_LOG(kOtherLog, 0) << "child on the other log";
        ZIR_LOG(kHeldLog, 0) << "child on the held log";
    }
    return child;
}

} // namespace

// fork() from inside a line (a locker's scope) while another thread holds a second stream and waits
// for the first: the forking thread does not wait for the second stream (that would wait forever).
// The child holds its copy of the line's lock, can write to both streams, and no line is written
// twice. N_FLUSH writes out each line as its lock is released, so the child needs no terminate().
TEST(LoggingFork, ForkInsideALineWhileAnotherThreadWaitsForItsStream) {
    ZIRLogTest::TempFile heldFile("held"), otherFile("other");
    const ZIRLogTest::ChildOutcome outcome = ZIRLogTest::inChild(ZIRLogTest::kChildTimeBound, [&] {
        ::setenv("FORKHELD_LOG", heldFile.c_str(), 1);
        ::setenv("FORKHELD_FLUSH", "1", 1);
        ::setenv("FORKHELD_LEVEL", "0", 1);
        ::setenv("FORKOTHER_LOG", otherFile.c_str(), 1);
        ::setenv("FORKOTHER_FLUSH", "1", 1);
        ::setenv("FORKOTHER_LEVEL", "0", 1);
        Library::initialize();
        ZIR_LOG(kHeldLog, 0) << "first";
        ZIR_LOG(kOtherLog, 0) << "first";
        std::thread other([] { ZIR_LOG(kOtherLog, 0) << "other thread " << waitForTheHeldLog(); });
        pid_t child = -1;
        ZIR_LOG(kHeldLog, 0) << ((child = forkInsideTheLine()) == 0 ? "forked (child)" : "forked (parent)");
        if (child == 0) {
            ZIR_LOG(kHeldLog, 0) << "child after the line";
            // Through exec, as the children above: a memory checker would count the blocks of the
            // parent's other thread (and of the stream it held, restarted here) as lost at exit.
            ::execl("/bin/true", "true", static_cast<char*>(nullptr));
            ::_exit(0);
        }
        other.join();
        int status = -1;
        ::waitpid(child, &status, 0);
        childCheck(WIFEXITED(status) && WEXITSTATUS(status) == 0,
                   "the child ended with " + std::to_string(status));
        Library::terminate();
        std::map<std::string, int> held, others;
        for (const std::string& line : ZIRLogTest::splitLines(ZIRLogTest::readFile(heldFile.path())))
            ++held[line];
        for (const std::string& line : ZIRLogTest::splitLines(ZIRLogTest::readFile(otherFile.path())))
            ++others[line];
        const std::map<std::string, int> expectedHeld = {
            {" first", 1},          {" from the other thread", 1}, {" forked (parent)", 1},
            {" forked (child)", 1}, {" child on the held log", 1}, {" child after the line", 1}};
        const std::map<std::string, int> expectedOthers = {
            {" first", 1}, {" other thread 1", 1}, {" child on the other log", 1}};
        childCheck(held == expectedHeld, "the held log: \"" + ZIRLogTest::readFile(heldFile.path()) + "\"");
        childCheck(others == expectedOthers,
                   "the other log: \"" + ZIRLogTest::readFile(otherFile.path()) + "\"");
        return childFailures() == 0 ? 0 : 1;
    });
    EXPECT_TRUE(outcome.ok()) << outcome.describe();
}

// The child's thread has an identity of its own (the child's thread id), and keeps the forking
// thread's indentation: what it writes inside a traced scope stands under the enter line, and the
// tracer's exit line in the child mirrors it.
TEST(LoggingFork, TheChildKeepsTheForkingThreadsIndentation) {
    ZIRLogTest::TempFile file("indent");
    const LogManager::LogIndex log{4, "FORKINDENT"};
    ::setenv("FORKINDENT_LOG", file.c_str(), 1);
    Library::initialize();
    pid_t child = -1;
    {
        FunctionLogger trace("Fork", "traced", log);
        child = ::fork();
        ZIRLogTest::writeLine(log, child == 0 ? "in the child" : "in the parent");
    }
    if (child == 0) {
        Library::terminate();
        ::_exit(0);
    }
    ASSERT_GT(child, 0);
    int status = -1;
    ::waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    Library::terminate();
    std::map<std::string, int> lines;
    for (const std::string& line : ZIRLogTest::splitLines(ZIRLogTest::readFile(file.path())))
        ++lines[line];
    const std::map<std::string, int> expected = {{" Enter Fork::traced", 1},
                                                 {"   in the parent", 1},
                                                 {"   in the child", 1},
                                                 {" Exit  Fork::traced", 2}};
    EXPECT_EQ(lines, expected) << ZIRLogTest::readFile(file.path());
}

#endif
