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

// Where there is no fork(), every test of this file is reported as skipped.
#define ZIR_FORK_TEST_SKIPPED(name)                                                                          \
    TEST(LoggingFork, name) {                                                                                \
        GTEST_SKIP() << ZIRTest::kNoFork;                                                                    \
    }
ZIR_FORK_TEST_SKIPPED(ChildrenForkedMidWriteLogAndNoTextIsWrittenTwice)
ZIR_FORK_TEST_SKIPPED(ForkInsideALineWhileAnotherThreadWaitsForItsStream)
ZIR_FORK_TEST_SKIPPED(TheChildKeepsTheForkingThreadsIndentation)
ZIR_FORK_TEST_SKIPPED(LinesTheSystemRefusedBeforeTheForkAreWrittenOnce)
ZIR_FORK_TEST_SKIPPED(ALineTheForkCutsIsEndedWholeByEachProcess)
ZIR_FORK_TEST_SKIPPED(ThreadsForkAtOnceFromInsideLinesWhileOthersWrite)
#undef ZIR_FORK_TEST_SKIPPED

#else

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <map>
#include <memory>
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

namespace {

// How often each line stands in a file.
std::map<std::string, int> lineCounts(const std::string& path) {
    std::map<std::string, int> lines;
    for (const std::string& line : ZIRLogTest::splitLines(ZIRLogTest::readFile(path)))
        ++lines[line];
    return lines;
}

// Waits for a child of a child process and checks that it ended well.
void reap(pid_t child, const std::string& what) {
    int status = -1;
    childCheck(child > 0 && ::waitpid(child, &status, 0) == child && WIFEXITED(status) &&
                   WEXITSTATUS(status) == 0,
               what + " ended with " + std::to_string(status));
}

// Numbered lines of one length, so that a file size limit that is a multiple of it falls between
// two lines.
std::string numbered(int i) {
    const std::string digits = std::to_string(i);
    return "line " + std::string(3 - digits.size(), '0') + digits + ".";
}

} // namespace

// A fork while the file's buffer holds lines the system refused (a file size limit, SIGXFSZ
// ignored): the parent writes them once the system takes writes again, and the child, which goes
// on logging, writes only its own line.
TEST(LoggingFork, LinesTheSystemRefusedBeforeTheForkAreWrittenOnce) {
    ZIRLogTest::TempFile file("refused");
    const ZIRLogTest::ChildOutcome outcome = ZIRLogTest::inChild(ZIRLogTest::kChildTimeBound, [&] {
        const LogManager::LogIndex log{5, "FORKREFUSED"};
        ::setenv("FORKREFUSED_LOG", file.c_str(), 1);
        ::setenv("FORKREFUSED_FLUSH", "1", 1);
        ::signal(SIGXFSZ, SIG_IGN);
        constexpr int kLines = 30, kTaken = 10;
        const rlim_t lineLength = (" " + numbered(0) + "\n").size();
        rlimit unlimited{};
        ::getrlimit(RLIMIT_FSIZE, &unlimited);
        rlimit limited = unlimited;
        limited.rlim_cur = kTaken * lineLength;
        Library::initialize();
        childCheck(::setrlimit(RLIMIT_FSIZE, &limited) == 0, "setrlimit");
        for (int i = 0; i < kLines; ++i)
            ZIRLogTest::writeLine(log, numbered(i));
        childCheck(ZIRLogTest::readFile(file.path()).size() == kTaken * lineLength, "the limit took effect");
        const pid_t child = ::fork();
        if (child == 0) {
            ::setrlimit(RLIMIT_FSIZE, &unlimited);
            ZIRLogTest::writeLine(log, "the child's line.");
            Library::terminate();
            ::_exit(0);
        }
        reap(child, "the child");
        ::setrlimit(RLIMIT_FSIZE, &unlimited);
        Library::terminate();
        std::map<std::string, int> expected = {{" the child's line.", 1}};
        for (int i = 0; i < kLines; ++i)
            expected[" " + numbered(i)] = 1;
        childCheck(lineCounts(file.path()) == expected,
                   "the file: \"" + ZIRLogTest::readFile(file.path()) + "\"");
        return childFailures() == 0 ? 0 : 1;
    });
    EXPECT_TRUE(outcome.ok()) << outcome.describe();
}

// A fork inside a ZIR_LOG line's expressions, with and without N_FLUSH: each process ends its own
// copy of the line, and both copies land whole.
TEST(LoggingFork, ALineTheForkCutsIsEndedWholeByEachProcess) {
    for (const char* flush : {"0", "1"}) {
        ZIRLogTest::TempFile file("cut");
        const ZIRLogTest::ChildOutcome outcome = ZIRLogTest::inChild(ZIRLogTest::kChildTimeBound, [&] {
            const LogManager::LogIndex log{6, "FORKCUT"};
            ::setenv("FORKCUT_LOG", file.c_str(), 1);
            ::setenv("FORKCUT_FLUSH", flush, 1);
            ::setenv("FORKCUT_LEVEL", "0", 1);
            constexpr int kForks = 20;
            Library::initialize();
            for (int i = 0; i < kForks; ++i) {
                pid_t child = -1;
                ZIR_LOG(log, 0) << "pre " << i << " " << ((child = ::fork()) == 0 ? "C" : "P") << " post";
                if (child == 0) {
                    Library::terminate();
                    ::_exit(0);
                }
                reap(child, "child " + std::to_string(i));
            }
            Library::terminate();
            std::map<std::string, int> expected;
            for (int i = 0; i < kForks; ++i) {
                expected[" pre " + std::to_string(i) + " C post"] = 1;
                expected[" pre " + std::to_string(i) + " P post"] = 1;
            }
            childCheck(lineCounts(file.path()) == expected,
                       "the file: \"" + ZIRLogTest::readFile(file.path()) + "\"");
            return childFailures() == 0 ? 0 : 1;
        });
        EXPECT_TRUE(outcome.ok()) << "N_FLUSH=" << flush << ": " << outcome.describe();
    }
}

namespace {

constexpr int kForkers = 4;
constexpr int kRounds = 50;
constexpr int kLineWriters = 2;
const LogManager::LogIndex kForkerLogs[kForkers] = {
    {7, "FORKAT0"}, {8, "FORKAT1"}, {9, "FORKAT2"}, {10, "FORKAT3"}};

// Waits for a child; true when it ended well.
bool endedWell(pid_t child) {
    int status = -1;
    return child > 0 && ::waitpid(child, &status, 0) == child && WIFEXITED(status) &&
           WEXITSTATUS(status) == 0;
}

} // namespace

// Threads that fork at the same time, half of them from inside a line of their own log and half
// outside any line, while other threads write to those logs: no fork waits for another for ever,
// every lock a fork took is released in the parent, and each child ends its copy of the line and
// writes to its log at once. Every line stands once in its file, whole.
TEST(LoggingFork, ThreadsForkAtOnceFromInsideLinesWhileOthersWrite) {
    std::vector<std::unique_ptr<ZIRLogTest::TempFile>> files;
    for (int t = 0; t < kForkers; ++t)
        files.push_back(std::make_unique<ZIRLogTest::TempFile>("at" + std::to_string(t)));
    const ZIRLogTest::ChildOutcome outcome = ZIRLogTest::inChild(ZIRLogTest::kChildTimeBound, [&] {
        for (int t = 0; t < kForkers; ++t) {
            const std::string name = kForkerLogs[t].name;
            ::setenv((name + "_LOG").c_str(), files[t]->c_str(), 1);
            ::setenv((name + "_LEVEL").c_str(), "0", 1);
            // Each line reaches the file with its end: a child needs no terminate() before exec.
            ::setenv((name + "_FLUSH").c_str(), "1", 1);
        }
        Library::initialize();
        // Configured before any fork: a child's first query of a log would open and empty its file.
        for (const LogManager::LogIndex& log : kForkerLogs)
            childCheck(LogManager::instance().isEnabled(log), std::string(log.name) + " enabled");
        std::atomic<bool> stop{false};
        std::atomic<int> forkersDone{0}, failedChildren{0};
        std::atomic<int> written[kLineWriters] = {};
        std::vector<std::thread> threads;
        for (int w = 0; w < kLineWriters; ++w) {
            threads.emplace_back([w, &stop, &written] {
                for (int i = 0; !stop.load(); written[w] = ++i) {
                    ZIRLogTest::writeLine(kForkerLogs[i % kForkers],
                                          "writer " + std::to_string(w) + " line " + std::to_string(i) + ".");
                    std::this_thread::sleep_for(std::chrono::microseconds(20));
                }
            });
        }
        for (int t = 0; t < kForkers; ++t) {
            threads.emplace_back([t, &forkersDone, &failedChildren] {
                const LogManager::LogIndex& log = kForkerLogs[t];
                for (int r = 0; r < kRounds; ++r) {
                    const std::string round = "forker " + std::to_string(t) + " round " + std::to_string(r);
                    pid_t child = -1;
                    if (t % 2 == 0)
                        ZIR_LOG(log, 0) << round << " " << ((child = ::fork()) == 0 ? "child." : "parent.");
                    else if ((child = ::fork()) >= 0)
                        ZIR_LOG(log, 0) << round << " " << (child == 0 ? "child." : "parent.");
                    if (child == 0) {
                        ZIR_LOG(log, 0) << round << " alone.";
                        ::execl("/bin/true", "true", static_cast<char*>(nullptr));
                        ::_exit(3);
                    }
                    failedChildren += endedWell(child) ? 0 : 1;
                }
                // No thread ends before the last fork: no child may see one that ended unjoined.
                ++forkersDone;
                while (forkersDone.load() < kForkers)
                    std::this_thread::yield();
            });
        }
        while (forkersDone.load() < kForkers)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        stop = true;
        for (std::thread& thread : threads)
            thread.join();
        Library::terminate();
        childCheck(failedChildren.load() == 0, std::to_string(failedChildren.load()) + " children failed");
        for (int t = 0; t < kForkers; ++t) {
            std::map<std::string, int> expected;
            for (int r = 0; r < kRounds; ++r) {
                const std::string round = " forker " + std::to_string(t) + " round " + std::to_string(r);
                for (const char* end : {" parent.", " child.", " alone."})
                    expected[round + end] = 1;
            }
            for (int w = 0; w < kLineWriters; ++w) {
                for (int i = t; i < written[w].load(); i += kForkers)
                    expected[" writer " + std::to_string(w) + " line " + std::to_string(i) + "."] = 1;
            }
            const std::map<std::string, int> seen = lineCounts(files[t]->path());
            int wrong = 0;
            for (const auto& line : seen)
                wrong += expected.count(line.first) == 0 || line.second != 1;
            childCheck(wrong == 0 && seen.size() == expected.size(),
                       "forker " + std::to_string(t) + "'s file: " + std::to_string(seen.size()) +
                           " lines of " + std::to_string(expected.size()) + ", " + std::to_string(wrong) +
                           " wrong");
        }
        return childFailures() == 0 ? 0 : 1;
    });
    EXPECT_TRUE(outcome.ok()) << outcome.describe();
}

#endif
