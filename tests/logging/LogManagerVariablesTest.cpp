// The variables beyond a log's target, level and plain prefix: N_FLUSH, after which every line of
// the log reaches the system before its locker releases the stream (so the lines survive a crash),
// and the "datetimems" item of N_PREFIX. Crashes are made in child processes.

#include "logging/LoggingTestSupport.h"

#include <zir/core/CoreLibrary.h>
#include <zir/core/logging/FunctionLogger.h>
#include <zir/core/logging/LogLine.h>

#include "support/Environment.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

using ZIR::Core::Library;
using ZIR::Logging::FunctionLogger;
using ZIR::Logging::LogManager;
using ZIRLogTest::TempFile;

namespace {

constexpr int kLines = 300;

// In a child: configures the logs, writes kLines lines in the three ways a client writes, then
// aborts (nothing is closed or written out on the way).
int writeThenAbort(const LogManager::LogIndex& log) {
    Library::initialize();
    for (int i = 0; i < kLines; i += 3) {
        ZIRLogTest::writeLine(log, "line " + std::to_string(i));
        ZIR_LOG(log, 0) << "line " << i + 1;
        FunctionLogger trace("Crash", "traced", log);
    }
    std::abort();
}

std::vector<std::string> expectedLines() {
    std::vector<std::string> lines;
    for (int i = 0; i < kLines; i += 3) {
        lines.push_back(" line " + std::to_string(i));
        lines.push_back(" line " + std::to_string(i + 1));
        lines.push_back(" Enter Crash::traced");
        lines.push_back(" Exit  Crash::traced");
    }
    return lines;
}

void expectAborted(const ZIRLogTest::ChildOutcome& outcome) {
    EXPECT_TRUE(outcome.aborted()) << outcome.describe();
}

} // namespace

TEST(LogFlush, EveryLineOfAFlushedLogSurvivesACrash) {
    TempFile file("flushed");
    const ZIRLogTest::ChildOutcome outcome = ZIRLogTest::inChild(ZIRLogTest::kChildTimeBound, [&] {
        ::setenv("FLUSHED_LOG", file.c_str(), 1);
        ::setenv("FLUSHED_FLUSH", "1", 1);
        ::setenv("FLUSHED_LEVEL", "0", 1);
        return writeThenAbort({0, "FLUSHED"});
    });
    expectAborted(outcome);
    EXPECT_EQ(ZIRLogTest::splitLines(ZIRLogTest::readFile(file.path())), expectedLines());
}

// Unset, empty or "0": the lines wait in the file's buffer, and a crash loses them.
TEST(LogFlush, WithoutItTheBufferedLinesAreLostInACrash) {
    for (const char* value : {static_cast<const char*>(nullptr), "", "0"}) {
        TempFile file("unflushed");
        const ZIRLogTest::ChildOutcome outcome = ZIRLogTest::inChild(ZIRLogTest::kChildTimeBound, [&] {
            ::setenv("UNFLUSHED_LOG", file.c_str(), 1);
            ::setenv("UNFLUSHED_LEVEL", "0", 1);
            if (value != nullptr)
                ::setenv("UNFLUSHED_FLUSH", value, 1);
            return writeThenAbort({0, "UNFLUSHED"});
        });
        expectAborted(outcome);
        EXPECT_EQ(ZIRLogTest::readFile(file.path()), "") << (value != nullptr ? value : "unset");
    }
}

// Two logs on one target, only one of them flushed: once it is configured, the lines of both go
// out, the other's earlier lines with them.
TEST(LogFlush, ASharedTargetFlushesWhenAnyOfItsLogsAsks) {
    TempFile file("shared-flush");
    const ZIRLogTest::ChildOutcome outcome = ZIRLogTest::inChild(ZIRLogTest::kChildTimeBound, [&] {
        ::setenv("PLAINLOG_LOG", file.c_str(), 1);
        ::setenv("FLUSHLOG_LOG", file.c_str(), 1);
        ::setenv("FLUSHLOG_FLUSH", "yes", 1);
        Library::initialize();
        const LogManager::LogIndex plain{0, "PLAINLOG"}, flushed{1, "FLUSHLOG"};
        ZIRLogTest::writeLine(plain, "plain before");
        LogManager::instance().isEnabled(flushed);
        ZIRLogTest::writeLine(plain, "plain after");
        std::abort();
        return 0;
    });
    expectAborted(outcome);
    EXPECT_EQ(ZIRLogTest::readFile(file.path()), " plain before\n plain after\n");
}

// On standard output the flush writes out its buffer too (here a file, which the C library
// buffers fully). (Without N_FLUSH what a crash leaves there depends on the runtime: a sanitizer's
// may write out the C library's buffers on abort.)
TEST(LogFlush, StandardOutputIsWrittenOutWithEachLine) {
    TempFile file("stdout");
    const ZIRLogTest::ChildOutcome outcome = ZIRLogTest::inChild(ZIRLogTest::kChildTimeBound, [&] {
        const int out = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        ::dup2(out, STDOUT_FILENO);
        ::close(out);
        ::setenv("FLUSHOUT_LOG", "cout", 1);
        ::setenv("FLUSHOUT_FLUSH", "1", 1);
        Library::initialize();
        ZIRLogTest::writeLine({0, "FLUSHOUT"}, "to standard output");
        std::abort();
        return 0;
    });
    expectAborted(outcome);
    EXPECT_EQ(ZIRLogTest::readFile(file.path()), ZIRLogTest::consoleText(" to standard output\n"));
}

TEST(LogPrefix, DateTimeWithMilliseconds) {
    TempFile file("milliseconds");
    ::setenv("MSPREFIX_LOG", file.c_str(), 1);
    ::setenv("MSPREFIX_PREFIX", "threadid;datetimems", 1);
    ::setenv("MSBOTH_LOG", file.c_str(), 1);
    ::setenv("MSBOTH_PREFIX", "datetime", 1);
    Library::initialize();
    ZIRLogTest::writeLine({0, "MSPREFIX"}, "with milliseconds");
    ZIRLogTest::writeLine({1, "MSBOTH"}, "the date once");
    Library::terminate();
    const std::vector<std::string> lines = ZIRLogTest::splitLines(ZIRLogTest::readFile(file.path()));
    ASSERT_EQ(lines.size(), 2u);
    const std::string head = ZIRLogTest::myThreadId() + " " + ZIRLogTest::kDateMs + "  ";
    EXPECT_TRUE(ZIRLogTest::matches(lines[0], head + "with milliseconds")) << lines[0];
    EXPECT_TRUE(ZIRLogTest::matches(lines[1], head + "the date once")) << lines[1];
}
