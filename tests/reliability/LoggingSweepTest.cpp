// Allocation-failure sweeps over logging: the first query of a log (its configuration and the
// creation of its stream, for a file, "cout" and "debugger"), configuration from code, writing
// prefixed lines and tracing. A failed first query leaves the log unconfigured: the next query
// configures it in full; a failed configure leaves the configuration the log had.

#include "FailureInjection.h"
#include "logging/LoggingTestSupport.h"

#include <zir/core/CoreLibrary.h>
#include <zir/core/logging/FunctionLogger.h>
#include <zir/core/logging/LogManager.h>
#include <zir/core/logging/LogSettings.h>
#include <zir/core/logging/LogStream.h>
#include <zir/core/logging/LogStreamLocker.h>

#include "support/Environment.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

using namespace ZIR;
using Logging::LogManager;
using ZIRTest::completesWithFailureAt;
using ZIRTest::Source;

namespace {

class LoggingSweep : public ZIRTest::HookedTest {};

// Sets the three variables of log `name` for the scope of the object.
class LogEnvironment {
public:
    LogEnvironment(const std::string& name, const std::string& target, const char* prefix, const char* level)
        : name_(name) {
        setenv((name + "_LOG").c_str(), target.c_str(), 1);
        setenv((name + "_PREFIX").c_str(), prefix, 1);
        setenv((name + "_LEVEL").c_str(), level, 1);
    }
    ~LogEnvironment() {
        for (const char* suffix : {"_LOG", "_PREFIX", "_LEVEL"})
            unsetenv((name_ + suffix).c_str());
    }

private:
    std::string name_;
};

// The pattern of a line written with both prefix items at indentation 0.
std::string prefixed(const std::string& text) {
    return ZIRLogTest::myThreadId() + " " + ZIRLogTest::kDate + "  " + text;
}

// The text of one cycle holds exactly one line, prefixed once.
void expectOnePrefixedLine(const std::string& text, const std::string& body, long k) {
    const std::vector<std::string> lines = ZIRLogTest::splitLines(text);
    EXPECT_EQ(lines.size(), 1u) << k;
    if (!lines.empty()) {
        EXPECT_TRUE(ZIRLogTest::matches(lines[0], prefixed(body))) << lines[0];
    }
}

// One trial of the first query of log `log` whose configuration is threadid + datetime, level 3:
// the query runs with the k-th allocation failing; after a failure the next query must configure
// the log in full. Then one line is written, the manager terminated (closing a file), and every
// block must be back. (A failed query may keep what the manager keeps anyway until it ends: the
// grown table, and a stream already entered for its target, which the next query takes up.)
bool firstQueryTrial(Source s, long k, const LogManager::LogIndex& log) {
    const long before = ZIRTest::outstanding(s);
    Core::Library::initialize();
    bool enabled = false;
    const bool done =
        ZIRTest::runWithFailureAt(s, k, [&] { enabled = LogManager::instance().isEnabled(log); });
    LogManager& manager = LogManager::instance();
    if (done) {
        EXPECT_TRUE(enabled);
    }
    EXPECT_TRUE(manager.isEnabled(3, log)) << k;
    EXPECT_FALSE(manager.isEnabled(4, log)) << k;
    EXPECT_TRUE(ZIRLogTest::writeLine(log, "trial " + std::to_string(k)));
    EXPECT_TRUE(manager.getLogStream(log).ostr().good()) << k;
    Core::Library::terminate();
    EXPECT_EQ(ZIRTest::outstanding(s), before) << k;
    return done;
}

} // namespace

TEST_F(LoggingSweep, FirstQueryOfAFileLog) {
    ZIRLogTest::TempFile file("first-query");
    const LogEnvironment env("RELFILE", file.path(), "threadid;datetime", "3");
    const LogManager::LogIndex log = {2, "RELFILE"};
    ZIRTest::sweepBoth("first query of a file log", [&](Source s, long k) {
        const bool done = firstQueryTrial(s, k, log);
        expectOnePrefixedLine(ZIRLogTest::readFile(file.path()), "trial " + std::to_string(k), k);
        return done;
    });
}

TEST_F(LoggingSweep, FirstQueryOfAStandardOutputLog) {
    const LogEnvironment env("RELCOUT", "cout", "threadid;datetime", "3");
    const LogManager::LogIndex log = {0, "RELCOUT"};
    ZIRTest::sweepBoth("first query of a \"cout\" log", [&](Source s, long k) {
        testing::internal::CaptureStdout();
        const bool done = firstQueryTrial(s, k, log);
        expectOnePrefixedLine(testing::internal::GetCapturedStdout(), "trial " + std::to_string(k), k);
        return done;
    });
}

TEST_F(LoggingSweep, FirstQueryOfADebuggerLog) {
    const LogEnvironment env("RELDBG", "debugger", "threadid;datetime", "3");
    const LogManager::LogIndex log = {7, "RELDBG"};
    ZIRTest::sweepBoth("first query of a \"debugger\" log",
                       [&](Source s, long k) { return firstQueryTrial(s, k, log); });
}

TEST_F(LoggingSweep, SharedTargetAndAHigherNumber) {
    // The second log names the same file with another prefix item, and its number grows the table.
    ZIRLogTest::TempFile file("shared");
    const LogEnvironment a("RELA", file.path(), "threadid", "0");
    const LogEnvironment b("RELB", file.path(), "datetime", "0");
    const LogManager::LogIndex logA = {1, "RELA"};
    const LogManager::LogIndex logB = {40, "RELB"};
    ZIRTest::sweepBoth("first query of a second log on a shared target", [&](Source s, long k) {
        const long before = ZIRTest::outstanding(s);
        Core::Library::initialize();
        LogManager& manager = LogManager::instance();
        EXPECT_TRUE(manager.isEnabled(logA));
        const bool done = ZIRTest::runWithFailureAt(s, k, [&] { manager.isEnabled(logB); });
        EXPECT_TRUE(manager.isEnabled(logB)) << k;
        EXPECT_EQ(&manager.getLogStream(logA), &manager.getLogStream(logB)) << k;
        EXPECT_TRUE(ZIRLogTest::writeLine(logB, "shared"));
        Core::Library::terminate();
        EXPECT_EQ(ZIRTest::outstanding(s), before) << k;
        expectOnePrefixedLine(ZIRLogTest::readFile(file.path()), "shared", k);
        return done;
    });
}

// configure with the k-th allocation failing, before the log's first query (the log stays
// unconfigured, and its next query reads the environment) and after it (the environment's
// configuration stands); then configure again, which must take in full, and write a line.
TEST_F(LoggingSweep, ConfigureBeforeAndAfterTheFirstQuery) {
    ZIRLogTest::TempFile file("configure");
    const LogEnvironment env("RELCFG", "debugger", "threadid", "1");
    const LogManager::LogIndex log = {5, "RELCFG"};
    Logging::LogSettings settings;
    settings.target = String(file.c_str());
    settings.level = 3;
    settings.prefix = "threadid;datetime";
    for (const bool queryFirst : {false, true}) {
        ZIRTest::sweepBoth(
            queryFirst ? "configure after the first query" : "configure before the first query",
            [&](Source s, long k) {
                const long before = ZIRTest::outstanding(s);
                Core::Library::initialize();
                LogManager& manager = LogManager::instance();
                if (queryFirst) {
                    EXPECT_TRUE(manager.isEnabled(1, log));
                }
                const bool done = ZIRTest::runWithFailureAt(s, k, [&] { manager.configure(log, settings); });
                if (!done) {
                    // The environment's configuration: level 1, on the debugger.
                    EXPECT_TRUE(manager.isEnabled(1, log)) << k;
                    EXPECT_FALSE(manager.isEnabled(2, log)) << k;
                    manager.configure(log, settings);
                }
                EXPECT_TRUE(manager.isEnabled(3, log)) << k;
                EXPECT_FALSE(manager.isEnabled(4, log)) << k;
                EXPECT_TRUE(ZIRLogTest::writeLine(log, "configured " + std::to_string(k)));
                Core::Library::terminate();
                EXPECT_EQ(ZIRTest::outstanding(s), before) << k;
                expectOnePrefixedLine(ZIRLogTest::readFile(file.path()), "configured " + std::to_string(k),
                                      k);
                return done;
            });
    }
}

TEST_F(LoggingSweep, WritingPrefixedLinesAndTracing) {
    ZIRLogTest::TempFile file("writing");
    const LogEnvironment env("RELW", file.path(), "threadid;datetime", "5");
    const LogManager::LogIndex log = {3, "RELW"};
    Core::Library::initialize();
    LogManager& manager = LogManager::instance();
    ASSERT_TRUE(manager.isEnabled(log));
    Logging::LogStream& stream = manager.getLogStream(log);
    std::vector<std::string> expected;

    ZIRTest::sweepBoth("writing a prefixed line", [&](Source s, long k) {
        const bool done = completesWithFailureAt(s, k, [&] {
            Logging::LogStreamLocker locker(&stream);
            stream.ostr() << "line " << k << " of " << 12345.5 << "\n";
        });
        // A failed write loses at most its own line; the stream stays usable.
        EXPECT_TRUE(stream.ostr().good()) << k;
        if (done)
            expected.push_back(prefixed("line " + std::to_string(k) + " of 12345.5"));
        EXPECT_TRUE(ZIRLogTest::writeLine(log, "after " + std::to_string(k)));
        expected.push_back(prefixed("after " + std::to_string(k)));
        return done;
    });

    ZIRTest::sweepBoth("tracing a function", [&](Source s, long k) {
        const bool done = completesWithFailureAt(s, k, [&] {
            Logging::FunctionLogger trace("Reliability", "traced", 5, log);
            ZIRLogTest::writeLine(log, "inside");
        });
        // Whatever failed, the indentation is back where it was and the stream works.
        EXPECT_EQ(stream.getIndent(), 0) << k;
        EXPECT_TRUE(stream.ostr().good()) << k;
        if (done) {
            expected.push_back(prefixed("Enter Reliability::traced"));
            expected.push_back(ZIRLogTest::myThreadId() + " " + ZIRLogTest::kDate + "    inside");
            expected.push_back(prefixed("Exit  Reliability::traced"));
        }
        return done;
    });
    Core::Library::terminate();

    // Lines of failed attempts may be missing or cut short; every other line is whole and in order.
    const std::vector<std::string> lines = ZIRLogTest::splitLines(ZIRLogTest::readFile(file.path()));
    std::size_t next = 0;
    for (const std::string& line : lines) {
        if (next < expected.size() && ZIRLogTest::matches(line, expected[next]))
            ++next;
    }
    EXPECT_EQ(next, expected.size());

    // A tracer that wrote its enter line always writes its exit line, whatever failed in between.
    std::size_t enters = 0, exits = 0;
    for (const std::string& line : lines) {
        enters += line.find("Enter Reliability::traced") != std::string::npos;
        exits += line.find("Exit  Reliability::traced") != std::string::npos;
    }
    EXPECT_EQ(enters, exits);
}
