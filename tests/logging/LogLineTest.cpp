// ZIR_LOG(log, level) << ...; as a statement: the line it writes, what it evaluates when the log
// is off, its place in unbraced if/else, the names around it, and an insertion that throws.
// (This file is compiled with -Wshadow as well: the macro's own name must shadow nothing.)

#include "logging/LoggingTestSupport.h"

#include <zir/core/CoreLibrary.h>
#include <zir/core/exceptions/InternalException.h>
#include <zir/core/logging/FunctionLogger.h>
#include <zir/core/logging/LogLine.h>

#include "support/Environment.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ios>
#include <stdexcept>
#include <string>
#include <thread>

using ZIR::Core::Library;
using ZIRLogTest::TempFile;
using Index = ZIR::Logging::LogManager::LogIndex;

namespace {

const Index kLine{0, "LOGLINE"};
const Index kOff{1, "LOGLINEOFF"};

class LogLineMacro : public ZIRLogTest::LibraryTest<> {
protected:
    void SetUp() override {
        ::setenv("LOGLINE_LOG", file_.c_str(), 1);
        ::setenv("LOGLINE_LEVEL", "3", 1);
        ::unsetenv("LOGLINEOFF_LOG");
        Library::initialize();
    }
    std::string finish() {
        Library::terminate();
        return ZIRLogTest::readFile(file_.path());
    }

    TempFile file_{"logline"};
};

int evaluations = 0;
int counted(int value) {
    ++evaluations;
    return value;
}

} // namespace

TEST_F(LogLineMacro, WritesOneIndentedLineForEnabledLevels) {
    ZIR_LOG(kLine, 3) << "tile " << 7 << ", " << 33;
    {
        ZIR::Logging::FunctionLogger trace("Line", "scope", kLine);
        ZIR_LOG(kLine, -5) << "inside " << 1.5;
    }
    ZIR_LOG(kLine, 4) << "above the level";
    ZIR_LOG(kLine, 0);
    EXPECT_EQ(finish(), " tile 7, 33\n Enter Line::scope\n   inside 1.5\n Exit  Line::scope\n \n");
}

TEST_F(LogLineMacro, EvaluatesNothingWhenOff) {
    evaluations = 0;
    ZIR_LOG(kOff, 0) << counted(1) << counted(2);
    ZIR_LOG(kLine, 4) << counted(3);
    EXPECT_EQ(evaluations, 0);
    ZIR_LOG(kLine, 3) << counted(4);
    EXPECT_EQ(evaluations, 1);
    // The arguments are evaluated once each, also when the line is written.
    int logs = 0, levels = 0;
    ZIR_LOG((++logs, kLine), (++levels, 2)) << "once";
    ZIR_LOG((++logs, kOff), (++levels, 2)) << "never";
    EXPECT_EQ(logs, 2);
    EXPECT_EQ(levels, 2);
    EXPECT_EQ(finish(), " 4\n once\n");
}

TEST_F(LogLineMacro, IsOneStatementInUnbracedIfElse) {
    int elseTaken = 0;
    for (const bool condition : {true, false}) {
        if (condition)
            ZIR_LOG(kLine, 0) << "then";
        else
            ++elseTaken;
    }
    EXPECT_EQ(elseTaken, 1);
    // An if without an else (no warning about a dangling else, which the build makes an error).
    if (elseTaken == 1)
        ZIR_LOG(kLine, 0) << "if alone";
    // An else after two unbraced ifs belongs to the inner one, as for any statement (the compiler
    // warns about the form itself, whatever the statement).
    int inner = 0;
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdangling-else"
    for (const bool outer : {true, false})
        for (const bool second : {true, false})
            if (outer)
                if (second)
                    ZIR_LOG(kLine, 0) << "both";
                else
                    ++inner;
#pragma GCC diagnostic pop
    EXPECT_EQ(inner, 1);
    // In a loop body and after a label, without braces.
    for (int i = 0; i < 2; ++i)
        ZIR_LOG(kLine, 0) << "loop " << i;
    EXPECT_EQ(finish(), " then\n if alone\n both\n loop 0\n loop 1\n");
}

// Names the macro could collide with, in scope where it is used; and a ZIR_LOG inside the
// expression of another (a function that logs), which takes the re-entrant lock.
TEST_F(LogLineMacro, NamesAroundItDoNotMatter) {
    const int log = 1, level = 2, line = 3, zirLogLine = 4;
    struct LogManager {};
    struct LogLine {};
    const auto ZIR = 5;
    const auto inner = [] {
        ZIR_LOG(kLine, 0) << "inner";
        return 6;
    };
    ZIR_LOG(kLine, 0) << log << level << line << zirLogLine << ZIR << " then " << inner();
    // The inner line ends the outer one's first part; the rest is a line of its own.
    EXPECT_EQ(finish(), " 12345 then inner\n 6\n");
}

// An inserted expression that throws: the exception passes, the line is ended and the lock is
// released (another thread can write at once).
TEST_F(LogLineMacro, AnInsertionThatThrowsEndsTheLineAndReleasesTheLock) {
    const auto failing = []() -> int { throw std::runtime_error("no value"); };
    EXPECT_THROW(ZIR_LOG(kLine, 0) << "value " << failing(), std::runtime_error);
    bool written = false;
    std::thread([&] {
        ZIR_LOG(kLine, 0) << "other thread";
        written = true;
    }).join();
    EXPECT_TRUE(written);
    EXPECT_EQ(finish(), " value \n other thread\n");
}

// A stream whose exception mask the client set: the insertion's exception passes; ending the line
// in the destructor throws nothing.
TEST_F(LogLineMacro, TheEndOfTheLineNeverThrows) {
    ::setenv("LOGLINEBAD_LOG", "/nonexistent-zir-folder/bad.log", 1);
    ::setenv("LOGLINEBAD_LEVEL", "0", 1);
    const Index bad{2, "LOGLINEBAD"};
    ZIR::Logging::LogManager& manager = ZIR::Logging::LogManager::instance();
    ASSERT_TRUE(manager.isEnabled(bad));
    manager.getLogStream(bad).ostr().exceptions(std::ios_base::badbit);
    EXPECT_THROW(ZIR_LOG(bad, 0) << "lost", std::ios_base::failure);
    EXPECT_NO_THROW(ZIR_LOG(bad, 0));
}

TEST(LogLineWithoutManager, Throws) {
    EXPECT_THROW(ZIR_LOG(kLine, 0) << "x", ZIR::InternalException);
}
