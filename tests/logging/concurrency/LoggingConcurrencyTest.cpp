// Many writers on shared targets: 8 threads each write 10,000 numbered lines under
// LogStreamLocker, some inside traced functions, to one file target and to "cout". Afterwards
// every line is present exactly once, intact, with its own thread's identity and indentation.

#include "logging/LoggingTestSupport.h"

#include <zir/core/CoreLibrary.h>
#include <zir/core/logging/FunctionLogger.h>

#include "support/Environment.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>
#include <thread>
#include <vector>

using ZIR::Core::Library;
using ZIR::Logging::FunctionLogger;
using ZIR::Logging::LogManager;
using ZIR::Logging::LogStream;
using ZIR::Logging::LogStreamLocker;

namespace {

// Both targets get kThreads * kLines = 80,000 numbered lines. kLines must not exceed 100000, or
// the check value thread * 100000 + line would no longer be different for each pair.
constexpr int kThreads = 8;
constexpr int kLines = 10000;
// Lines i with i % kTracedEvery in [0, kTracedRun) are written inside traced functions.
constexpr int kTracedEvery = 50;
constexpr int kTracedRun = 10;

// The names are the first part of the environment variables that the test sets, such as
// STRESSFILE_LOG, so both have to change together.
const LogManager::LogIndex kFileLog{0, "STRESSFILE"};
const LogManager::LogIndex kCoutLog{1, "STRESSCOUT"};

const char kPayload[] = "the quick brown fox jumps over the lazy dog";

bool traced(int line) {
    return line % kTracedEvery < kTracedRun;
}

void writeNumbered(const LogManager::LogIndex& log, int thread, int line) {
    LogManager& manager = LogManager::instance();
    if (!manager.isEnabled(log))
        return;
    LogStream& stream = manager.getLogStream(log);
    LogStreamLocker locker(&stream);
    // Several insertions per line, so that the lock is what keeps the line whole.
    stream.ostr() << "t" << thread << " n" << line << " " << kPayload << " " << thread * 100000 + line
                  << "\n";
}

// Each writer stores into its own element of a vector already sized for all threads, so the vector
// needs no lock; it is read only after the joins.
void writer(int thread, std::vector<std::string>* identities) {
    (*identities)[thread] = ZIRLogTest::myThreadId();
    // The header does not advance i, because the traced branch consumes a whole run: entered at
    // 50, its inner loop leaves i at 60, the next untraced line.
    for (int i = 0; i < kLines;) {
        if (traced(i)) {
            // Both loggers live for the whole run, so in each target the Enter line comes before
            // the run's numbered lines and the Exit line after them; checkTarget relies on that
            // order.
            FunctionLogger onFile("Stress", "file", kFileLog);
            FunctionLogger onCout("Stress", "cout", kCoutLog);
            for (; i < kLines && traced(i); ++i) {
                writeNumbered(kFileLog, thread, i);
                writeNumbered(kCoutLog, thread, i);
            }
        } else {
            writeNumbered(kFileLog, thread, i);
            writeNumbered(kCoutLog, thread, i);
            ++i;
        }
    }
}

// Reads the decimal number at `at`; false when there is none.
bool number(const std::string& s, std::size_t& at, long& value) {
    // At most 12 digits are taken; the rest of a longer number stays in the text and makes the
    // caller's next literal fail.
    const std::size_t start = at;
    value = 0;
    while (at < s.size() && s[at] >= '0' && s[at] <= '9' && at - start < 12)
        value = value * 10 + (s[at++] - '0');
    return at > start;
}

// On a mismatch `at` stays where it was, which lets parse try "Enter", then "Exit", then a
// numbered line from the same position.
bool literal(const std::string& s, std::size_t& at, const std::string& text) {
    if (s.compare(at, text.size(), text) != 0)
        return false;
    at += text.size();
    return true;
}

struct Parsed {
    std::string identity;
    std::size_t spaces = 0;
    bool traceLine = false;
    bool enter = false;
    long thread = -1, line = -1, check = -1;
};

// "<id> <spaces>t<thread> n<line> <payload> <check>" or "<id>  Enter|Exit  Stress::<function>".
bool parse(const std::string& s, const char* function, Parsed& p) {
    std::size_t at = 0;
    long id;
    if (!number(s, at, id) || !literal(s, at, " "))
        return false;
    // The identity is kept as text, without the space just passed, so that it compares directly
    // with what myThreadId returned.
    p.identity = s.substr(0, at - 1);
    const std::size_t indentStart = at;
    while (at < s.size() && s[at] == ' ')
        ++at;
    p.spaces = at - indentStart;
    const std::string name = std::string("Stress::") + function;
    if (literal(s, at, "Enter " + name) || literal(s, at, "Exit  " + name)) {
        p.traceLine = true;
        // The second letter tells the two apart: 'n' in "Enter", 'x' in "Exit".
        p.enter = s[indentStart + p.spaces + 1] == 'n';
        // Runs are never nested, so trace lines have one space of indentation; numbered lines
        // inside a run have three.
        return at == s.size() && p.spaces == 1;
    }
    // Requiring the end of the text here rejects a line with another writer's output stuck to it.
    return literal(s, at, "t") && number(s, at, p.thread) && literal(s, at, " n") && number(s, at, p.line) &&
           literal(s, at, std::string(" ") + kPayload + " ") && number(s, at, p.check) && at == s.size();
}

// Checks one target's text; every numbered line once, with its thread's identity and indentation.
void checkTarget(const std::string& text, const std::vector<std::string>& identities, const char* function) {
    // Counts rather than flags, so that a lost line and a repeated one can be reported separately.
    std::vector<std::vector<int>> seen(kThreads, std::vector<int>(kLines, 0));
    std::vector<int> depth(kThreads, 0);
    int bad = 0;
    auto fault = [&](const std::string& what, const std::string& line) {
        // Only the first five faults are printed, but all are counted for the final check of bad.
        if (++bad <= 5)
            ADD_FAILURE() << function << ": " << what << " \"" << line << "\"";
    };
    for (const std::string& line : ZIRLogTest::splitLines(text)) {
        Parsed p;
        if (!parse(line, function, p)) {
            fault("broken line", line);
            continue;
        }
        std::size_t t = 0;
        while (t < identities.size() && identities[t] != p.identity)
            ++t;
        if (t == identities.size()) {
            fault("line of no writer", line);
        } else if (p.traceLine) {
            // This follows the target's text from top to bottom, so depth is 1 exactly between a
            // thread's Enter and Exit lines.
            depth[t] += p.enter ? 1 : -1;
            if (depth[t] < 0 || depth[t] > 1)
                fault("unpaired trace line", line);
        } else if (p.thread != static_cast<long>(t) || p.line < 0 || p.line >= kLines ||
                   p.check != p.thread * 100000 + p.line ||
                   p.spaces != (traced(static_cast<int>(p.line)) ? 3u : 1u) ||
                   (depth[t] == 1) != traced(static_cast<int>(p.line))) {
            fault("wrong line", line);
        } else {
            ++seen[t][static_cast<std::size_t>(p.line)];
        }
    }
    EXPECT_EQ(bad, 0) << function;
    for (int t = 0; t < kThreads; ++t) {
        EXPECT_EQ(depth[t], 0) << function << ": thread " << t << " enter and exit lines do not pair";
        int missing = 0, repeated = 0;
        for (int i = 0; i < kLines; ++i) {
            missing += seen[t][i] == 0;
            repeated += seen[t][i] > 1;
        }
        EXPECT_EQ(missing, 0) << function << ": thread " << t;
        EXPECT_EQ(repeated, 0) << function << ": thread " << t;
    }
}

} // namespace

TEST(LoggingConcurrency, EveryLineOnceWholeAndAttributed) {
    ZIRLogTest::TempFile file("stress");
    ZIRLogTest::TempFile captured("stdout");
    ::setenv("STRESSFILE_LOG", file.c_str(), 1);
    ::setenv("STRESSFILE_PREFIX", "threadid", 1);
    ::setenv("STRESSCOUT_LOG", "cout", 1);
    ::setenv("STRESSCOUT_PREFIX", "threadid", 1);

    // Standard output goes to a file of its own for the run.
    std::cout.flush();
    // Text buffered before the switch must leave now, or it would land in the captured file and be
    // parsed as a broken line.
    std::fflush(stdout);
    const int savedStdout = ::dup(STDOUT_FILENO);
    ASSERT_GE(savedStdout, 0);
    const int capture = ::open(captured.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ASSERT_GE(capture, 0);
    ASSERT_GE(::dup2(capture, STDOUT_FILENO), 0);
    ::close(capture);

    std::vector<std::string> identities(kThreads);
    Library::initialize();
    {
        std::vector<std::thread> threads;
        for (int t = 0; t < kThreads; ++t)
            threads.emplace_back(writer, t, &identities);
        for (std::thread& t : threads)
            t.join();
    }
    Library::terminate();

    // Flushed before descriptor 1 is restored, so that remaining log text reaches the captured
    // file and not the real standard output.
    std::cout.flush();
    std::fflush(stdout);
    ::dup2(savedStdout, STDOUT_FILENO);
    ::close(savedStdout);

    // checkTarget assigns a line to the first matching identity, so two equal ones would mix up
    // their threads.
    for (int t = 0; t < kThreads; ++t)
        for (int u = t + 1; u < kThreads; ++u)
            ASSERT_NE(identities[t], identities[u]);
    checkTarget(ZIRLogTest::readFile(file.path()), identities, "file");
    checkTarget(ZIRLogTest::fromConsoleText(ZIRLogTest::readFile(captured.path())), identities, "cout");
}

// A log's first query adds its prefix items to a shared stream under the manager's lock while
// other threads write to that stream under the stream's lock.
TEST(LoggingConcurrency, PrefixItemsJoinWhileOthersWrite) {
    ZIRLogTest::TempFile file("joining");
    ::setenv("JOINA_LOG", file.c_str(), 1);
    ::setenv("JOINA_PREFIX", "threadid", 1);
    ::setenv("JOINB_LOG", file.c_str(), 1);
    ::setenv("JOINB_PREFIX", "datetime", 1);
    ZIR::Core::Library::initialize();
    const ZIR::Logging::LogManager::LogIndex a{0, "JOINA"};
    const ZIR::Logging::LogManager::LogIndex b{1, "JOINB"};
    // Querying a first puts its thread id ahead of b's date in the shared prefix, the order the
    // final pattern expects.
    ASSERT_TRUE(ZIR::Logging::LogManager::instance().isEnabled(a));
    std::thread writer([&] {
        for (int i = 0; i < 2000; ++i)
            ZIRLogTest::writeLine(a, "line " + std::to_string(i));
    });
    EXPECT_TRUE(ZIR::Logging::LogManager::instance().isEnabled(b));
    writer.join();
    // Written after the join, so it is the file's last line, and by the test's own thread, whose
    // id the pattern uses.
    ZIRLogTest::writeLine(b, "last");
    ZIR::Core::Library::terminate();

    const std::vector<std::string> lines = ZIRLogTest::splitLines(ZIRLogTest::readFile(file.path()));
    // 2000 lines from the writer and the one "last".
    ASSERT_EQ(lines.size(), 2001u);
    EXPECT_TRUE(
        ZIRLogTest::matches(lines.back(), ZIRLogTest::myThreadId() + " " + ZIRLogTest::kDate + "  last"))
        << lines.back();
}
