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
#include <functional>
#include <iomanip>
#include <ios>
#include <locale>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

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
// expression of another (a function that logs), whose line is written first, whole.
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
    EXPECT_EQ(finish(), " inner\n 12345 then 6\n");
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

// A stream whose exception mask the client set: the line is formatted in the thread's buffer, and
// writing it to the failing stream throws nothing (the line is lost).
TEST_F(LogLineMacro, TheEndOfTheLineNeverThrows) {
    ::setenv("LOGLINEBAD_LOG", "/nonexistent-zir-folder/bad.log", 1);
    ::setenv("LOGLINEBAD_LEVEL", "0", 1);
    const Index bad{2, "LOGLINEBAD"};
    ZIR::Logging::LogManager& manager = ZIR::Logging::LogManager::instance();
    ASSERT_TRUE(manager.isEnabled(bad));
    manager.getLogStream(bad).ostr().exceptions(std::ios_base::badbit);
    EXPECT_NO_THROW(ZIR_LOG(bad, 0) << "lost");
    EXPECT_NO_THROW(ZIR_LOG(bad, 0));
}

// Without a log manager ZIR_LOG is off: no exception, nothing evaluated. The four-step form and a
// FunctionLogger still fail their assertion.
TEST(LogLineWithoutManager, IsOff) {
    ::setenv("LOGLINE_LOG", "cout", 1);
    evaluations = 0;
    int logs = 0;
    EXPECT_NO_THROW(ZIR_LOG((++logs, kLine), counted(0)) << counted(1));
    EXPECT_EQ(evaluations, 1) << "the level is evaluated, the insertions are not";
    EXPECT_EQ(logs, 1);
    EXPECT_THROW(ZIR::Logging::LogManager::instance(), ZIR::InternalException);
    EXPECT_THROW(ZIR::Logging::FunctionLogger("Line", "off", kLine), ZIR::InternalException);
    Library::initialize();
    Library::terminate();
    EXPECT_NO_THROW(ZIR_LOG(kLine, 0) << counted(2)) << "after terminate() as before initialize()";
    EXPECT_EQ(evaluations, 1);
}

namespace {

// A locale of its own: a comma for the point, dots between groups of three digits.
struct CommaPunct : std::numpunct<char> {
    char do_decimal_point() const override { return ','; }
    char do_thousands_sep() const override { return '.'; }
    std::string do_grouping() const override { return "\3"; }
};

using Apply = std::function<void(std::ostream&)>;

// Inserts what a step does to a stream, so that a ZIR_LOG line can run it.
struct Applied {
    const Apply& apply;
};
std::ostream& operator<<(std::ostream& out, const Applied& run) {
    run.apply(out);
    return out;
}

// One step of a sequence: a line, with ZIR_LOG on the macro log; a line in the four-step form on
// both logs (what a ZIR_LOG line left must be in ostr()); or a change of ostr()'s state made under
// a locker without writing anything.
enum class Kind { Line, FourStepLine, State };
struct Step {
    Kind kind;
    Apply apply;
};

class LogLineFormat : public ZIRLogTest::LibraryTest<> {
protected:
    void SetUp() override {
        ::setenv("FOURSTEP_LOG", fourStep_.c_str(), 1);
        ::setenv("MACRO_LOG", macro_.c_str(), 1);
        ::setenv("FOURSTEP_LEVEL", "0", 1);
        ::setenv("MACRO_LEVEL", "0", 1);
        Library::initialize();
    }
    static void inLocker(const Index& log, const Apply& apply, bool endLine) {
        ZIR::Logging::LogStream& stream = ZIR::Logging::LogManager::instance().getLogStream(log);
        ZIR::Logging::LogStreamLocker locker(&stream);
        apply(stream.ostr());
        if (endLine)
            stream.ostr() << '\n';
    }
    // The steps on both logs, the lines in the four-step form on one and with ZIR_LOG on the other.
    void run(const std::vector<Step>& steps) {
        for (const Step& step : steps) {
            inLocker(kFourStep, step.apply, step.kind != Kind::State);
            if (step.kind == Kind::Line)
                ZIR_LOG(kMacro, 0) << Applied{step.apply};
            else
                inLocker(kMacro, step.apply, step.kind != Kind::State);
        }
    }

    const Index kFourStep{0, "FOURSTEP"};
    const Index kMacro{1, "MACRO"};
    TempFile fourStep_{"fourstep"};
    TempFile macro_{"macro"};
};

} // namespace

// The same lines with the same format states give the same bytes: states set on ostr() before a
// line, set inside a line (they stay for the next), widths left pending, other locales.
TEST_F(LogLineFormat, ZirLogWritesWhatTheFourStepFormWrites) {
    const std::locale comma(std::locale::classic(), new CommaPunct);
    const std::vector<Step> steps = {
        {Kind::Line, [](std::ostream& o) { o << "plain " << 1.5 << ' ' << 42 << ' ' << true; }},
        {Kind::State, [](std::ostream& o) { o << std::fixed << std::setprecision(3); }},
        {Kind::Line, [](std::ostream& o) { o << "fixed from ostr " << 2.0 / 3 << ' ' << 1e7; }},
        {Kind::Line, [](std::ostream& o) { o << std::scientific << std::uppercase << "sci " << 12345.678; }},
        {Kind::FourStepLine, [](std::ostream& o) { o << "still sci " << 0.25; }},
        {Kind::Line,
         [](std::ostream& o) {
             o << std::defaultfloat << std::nouppercase << std::hex << std::showbase << 255 << ' ' << -1;
         }},
        {Kind::FourStepLine, [](std::ostream& o) { o << "hex stays " << 4096 << std::dec; }},
        {Kind::Line,
         [](std::ostream& o) {
             o << std::setfill('*') << std::left << std::setw(8) << 7 << '|' << std::right << std::setw(6)
               << "ab";
         }},
        {Kind::FourStepLine,
         [](std::ostream& o) {
             o << "fill stays " << std::setw(5) << 3 << std::internal << std::setw(7) << -12;
         }},
        {Kind::Line,
         [](std::ostream& o) {
             o << std::boolalpha << true << ' ' << std::showpos << 5 << ' ' << 0.5 << std::noshowpos;
         }},
        {Kind::Line, [](std::ostream& o) { o << "width left pending" << std::setw(4); }},
        {Kind::FourStepLine, [](std::ostream& o) { o << 9; }},
        {Kind::State, [&comma](std::ostream& o) { o.imbue(comma); }},
        {Kind::Line, [](std::ostream& o) { o << "comma " << 1234567 << ' ' << std::fixed << 1234.5; }},
        {Kind::Line,
         [](std::ostream& o) {
             o.imbue(std::locale::classic());
             o << "classic in the line " << 1234567;
         }},
        {Kind::FourStepLine, [](std::ostream& o) { o << "classic stays " << 7654321 << ' ' << 0.125; }},
        {Kind::State, [](std::ostream& o) { o << std::setprecision(1) << std::setfill('0'); }},
        {Kind::Line,
         [](std::ostream& o) { o << std::setw(6) << 3.14159 << "\nsecond line of the same text"; }},
        {Kind::Line, [](std::ostream&) {}},
    };
    run(steps);
    Library::terminate();
    const std::string expected = ZIRLogTest::readFile(fourStep_.path());
    EXPECT_EQ(ZIRLogTest::readFile(macro_.path()), expected);
    EXPECT_NE(expected.find("fixed from ostr 0.667"), std::string::npos) << expected;
    EXPECT_NE(expected.find("comma 1.234.567 1.234,500"), std::string::npos) << expected;
}
