// Function tracing: enter and exit lines, nesting, levels, threads, and a tracer that outlives
// the log manager.

#include "logging/LoggingTestSupport.h"

#include <zir/core/CoreLibrary.h>
#include <zir/core/exceptions/InternalException.h>
#include <zir/core/logging/FunctionLogger.h>

#include "support/Environment.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <future>
#include <optional>
#include <thread>

using ZIR::Core::Library;
using ZIR::Logging::FunctionLogger;
using ZIR::Logging::LogManager;
using ZIRLogTest::TempFile;

namespace {

// Runs the tracers against a real library and a real file: start() puts the configuration in the
// environment, and finish() shuts the library down and returns the whole file for comparison. A
// log reads its variables at its first use and keeps them, so they have to be set before that.
class Tracing : public ZIRLogTest::LibraryTest<> {
protected:
    // Configures log `name` on a file of its own and initializes the library.
    void start(const char* name, const char* level = nullptr, const char* prefix = nullptr) {
        ::setenv((std::string(name) + "_LOG").c_str(), file_.c_str(), 1);
        // Null leaves the variable alone; an empty level would be a misconfiguration wherever the
        // platform keeps empty variables.
        if (level != nullptr)
            ::setenv((std::string(name) + "_LEVEL").c_str(), level, 1);
        if (prefix != nullptr)
            ::setenv((std::string(name) + "_PREFIX").c_str(), prefix, 1);
        Library::initialize();
    }
    // Terminates the library (closing the file) and returns what was written.
    std::string finish() {
        // Comes before the read, since lines may wait in the stream's buffer until then.
        Library::terminate();
        return ZIRLogTest::readFile(file_.path());
    }

    TempFile file_{"trace"};
};

// The name is the stem of the environment variables, so it has to match the one given to start();
// a second log in the same test needs another number.
const LogManager::LogIndex kTrace{0, "TRACE"};

void g(const LogManager::LogIndex& log) {
    FunctionLogger trace("A", "g", log);
    ZIRLogTest::writeLine(log, "inside g");
}

void f(const LogManager::LogIndex& log) {
    FunctionLogger trace("A", "f", log);
    g(log);
}

} // namespace

// A line starts with one blank, then two for each tracer already open: "Enter A::g" has f open, so
// 1 + 2 = 3 blanks, and "inside g" has f and g open, so 1 + 2 * 2 = 5.
TEST_F(Tracing, NestedTracersIndentByTwoAndMirror) {
    start("TRACE");
    f(kTrace);
    {
        FunctionLogger one("S", "one", kTrace);
        FunctionLogger two("S", "two", kTrace);
        FunctionLogger three("S", "three", kTrace);
    }
    ZIRLogTest::writeLine(kTrace, "back at zero");
    EXPECT_EQ(finish(), " Enter A::f\n"
                        "   Enter A::g\n"
                        "     inside g\n"
                        "   Exit  A::g\n"
                        " Exit  A::f\n"
                        " Enter S::one\n"
                        "   Enter S::two\n"
                        "     Enter S::three\n"
                        "     Exit  S::three\n"
                        "   Exit  S::two\n"
                        " Exit  S::one\n"
                        " back at zero\n");
}

TEST_F(Tracing, PrefixStandsBeforeTheIndentation) {
    start("TRACE", nullptr, "threadid;datetime");
    f(kTrace);
    // The prefix ends with a blank and the body brings its own, so two blanks stand between the
    // date and "Enter A::f".
    const std::string head = ZIRLogTest::myThreadId() + " " + ZIRLogTest::kDate + " ";
    const std::vector<std::string> lines = ZIRLogTest::splitLines(finish());
    const char* bodies[] = {" Enter A::f", "   Enter A::g", "     inside g", "   Exit  A::g", " Exit  A::f"};
    // Stops the test on a wrong count, as more than five lines would make the loop index past
    // bodies.
    ASSERT_EQ(lines.size(), 5u);
    for (std::size_t i = 0; i < lines.size(); ++i)
        EXPECT_TRUE(ZIRLogTest::matches(lines[i], head + bodies[i])) << lines[i];
}

TEST_F(Tracing, LevelledTracerNeedsTheLogsLevel) {
    // Level 3 lets 3 and -1 through but not 4 and 5. Each tracer has a block of its own, so its
    // exit comes before the next one begins.
    start("TRACE", "3");
    { FunctionLogger above("L", "five", 5, kTrace); }
    { FunctionLogger four("L", "four", 4, kTrace); }
    { FunctionLogger equal("L", "three", 3, kTrace); }
    { FunctionLogger below("L", "minus", -1, kTrace); }
    EXPECT_EQ(finish(), " Enter L::three\n Exit  L::three\n Enter L::minus\n Exit  L::minus\n");
}

TEST_F(Tracing, DisabledLogWritesNothingAndKeepsTheIndentation) {
    ::unsetenv("TRACEOFF_LOG");
    start("TRACE");
    const LogManager::LogIndex off{1, "TRACEOFF"};
    {
        FunctionLogger silent("X", "off", off);
        // Even the lowest level stays silent, because a log without a target is off whatever the
        // level.
        FunctionLogger levelled("X", "off", INT_MIN, off);
        ZIRLogTest::writeLine(kTrace, "not indented");
    }
    EXPECT_EQ(finish(), " not indented\n");
}

// One thread on two logs that share a target shares one indentation; another thread has its own.
TEST_F(Tracing, IndentationIsPerThreadAndPerTarget) {
    ::setenv("TRACETWIN_LOG", file_.c_str(), 1);
    start("TRACE");
    const LogManager::LogIndex twin{1, "TRACETWIN"};
    // The two promises fix the order: entered holds the other thread until both of main's tracers
    // are open, and written holds main until the other thread is done. Without them the lines
    // could mix and the exact comparison would fail.
    std::promise<void> entered, written;
    std::thread other([&] {
        entered.get_future().wait();
        ZIRLogTest::writeLine(kTrace, "other thread");
        {
            FunctionLogger inOther("T", "other", twin);
            ZIRLogTest::writeLine(kTrace, "other inside");
        }
        written.set_value();
    });
    {
        FunctionLogger outer("T", "outer", kTrace);
        FunctionLogger inner("T", "inner", twin);
        entered.set_value();
        written.get_future().wait();
        ZIRLogTest::writeLine(twin, "main inside");
    }
    other.join();
    EXPECT_EQ(finish(), " Enter T::outer\n"
                        "   Enter T::inner\n"
                        " other thread\n"
                        " Enter T::other\n"
                        "   other inside\n"
                        " Exit  T::other\n"
                        "     main inside\n"
                        "   Exit  T::inner\n"
                        " Exit  T::outer\n");
}

TEST_F(Tracing, TracerThatOutlivesTheManagerWritesNothing) {
    start("TRACE");
    // The optional lets the test choose when the destructor runs: after finish() has ended the
    // manager.
    std::optional<FunctionLogger> late;
    late.emplace("Late", "scope", kTrace);
    const std::string text = finish();
    EXPECT_NO_THROW(late.reset());
    EXPECT_EQ(text, " Enter Late::scope\n");
    // Read again, because text was taken before the destructor ran and could not show a late exit
    // line.
    EXPECT_EQ(ZIRLogTest::readFile(file_.path()), " Enter Late::scope\n");
}

TEST_F(Tracing, RefusedUses) {
    EXPECT_THROW(FunctionLogger("A", "noManager", kTrace), ZIR::InternalException);
    start("TRACE");
    EXPECT_THROW(FunctionLogger(nullptr, "f", kTrace), ZIR::InternalException);
    EXPECT_THROW(FunctionLogger("A", nullptr, 1, kTrace), ZIR::InternalException);
    EXPECT_THROW(FunctionLogger("A", "f", LogManager::LogIndex{2, nullptr}), ZIR::InternalException);
    // A refused tracer leaves no enter line behind either.
    EXPECT_EQ(finish(), "");
}
