// Logs configured from code: configure before and after a log's first query, code against the
// environment, retargeting, shared targets and their options, setLevel, and the reports.

#include "logging/LoggingTestSupport.h"
#include "support/Environment.h"

#include <zir/core/CoreLibrary.h>
#include <zir/core/exceptions/InternalException.h>
#include <zir/core/logging/FunctionLogger.h>
#include <zir/core/logging/LogLine.h>
#include <zir/core/logging/LogSettings.h>

#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <string>
#include <vector>

using ZIR::Core::Library;
using ZIR::Logging::FunctionLogger;
using ZIR::Logging::LogManager;
using ZIR::Logging::LogSettings;
using ZIRLogTest::TempFile;

namespace {

const LogManager::LogIndex kLog{0, "CODE"};

LogSettings settings(const std::string& target, int level = INT_MIN, const char* prefix = "",
                     bool flush = false) {
    LogSettings s;
    s.target = ZIR::String(target.c_str());
    s.level = level;
    s.prefix = prefix;
    s.flushEachLine = flush;
    return s;
}

std::vector<std::string> reports;
void collect(const char* text) {
    reports.emplace_back(text);
}

class LogConfigure : public ZIRLogTest::LibraryTest<> {
protected:
    void SetUp() override {
        for (const char* v : {"CODE_LOG", "CODE_LEVEL", "CODE_PREFIX", "CODE_FLUSH"})
            ::unsetenv(v);
        reports.clear();
        LogManager::setDiagnosticHandler(&collect);
        Library::initialize();
    }
    static LogManager& manager() { return LogManager::instance(); }
};

} // namespace

// The environment names one configuration, the code another: whenever configure comes, before the
// first query, after it, or after lines were written, the code's stands and the environment is not
// read again.
TEST_F(LogConfigure, CodeWinsBeforeAndAfterTheFirstQuery) {
    TempFile fromEnvironment("environment"), fromCode("code");
    ::setenv("CODE_LOG", fromEnvironment.c_str(), 1);
    ::setenv("CODE_LEVEL", "9", 1);
    ::setenv("CODE_PREFIX", "junk", 1); // would be reported, were the environment read
    struct Case {
        const char* when;
        bool queryFirst;
    };
    for (const Case& c : {Case{"before the first query", false}, Case{"after the first query", true}}) {
        if (c.queryFirst) {
            EXPECT_TRUE(manager().isEnabled(9, kLog)) << c.when;
            ZIR_LOG(kLog, 0) << "environment";
        }
        manager().configure(kLog, settings(fromCode.path(), 2));
        EXPECT_TRUE(manager().isEnabled(2, kLog)) << c.when;
        EXPECT_FALSE(manager().isEnabled(3, kLog)) << c.when;
        ZIR_LOG(kLog, 2) << "code " << c.when;
        ZIRLogTest::writeLine(kLog, "four-step");
        Library::terminate();
        EXPECT_EQ(ZIRLogTest::readFile(fromCode.path()), " code " + std::string(c.when) + "\n four-step\n");
        EXPECT_EQ(ZIRLogTest::readFile(fromEnvironment.path()), c.queryFirst ? " environment\n" : "")
            << c.when;
        EXPECT_EQ(reports.size(), c.queryFirst ? 1u : 0u) << c.when;
        reports.clear();
        std::remove(fromEnvironment.c_str());
        Library::initialize();
    }
}

// The whole configuration is replaced: target, level, prefix and flush, also turning a log off.
TEST_F(LogConfigure, ReplacesTheWholeConfigurationAtOnce) {
    TempFile first("first"), second("second");
    manager().configure(kLog, settings(first.path(), 5, "threadid", true));
    ZIR_LOG(kLog, 5) << "one";
    EXPECT_EQ(ZIRLogTest::readFile(first.path()), ZIRLogTest::myThreadId() + "  one\n") << "flushed at once";
    manager().configure(kLog, settings(second.path()));
    EXPECT_FALSE(manager().isEnabled(5, kLog));
    EXPECT_TRUE(manager().isEnabled(INT_MIN, kLog));
    ZIR_LOG(kLog, INT_MIN) << "two";
    EXPECT_EQ(ZIRLogTest::readFile(second.path()), "") << "no flush on the new target";
    ZIR::Logging::LogStream* const secondStream = &manager().getLogStream(kLog);
    manager().configure(kLog, settings(""));
    EXPECT_FALSE(manager().isEnabled(kLog));
    EXPECT_EQ(&manager().getLogStream(kLog), secondStream) << "the stream it had, for a writer in between";
    ZIR_LOG(kLog, INT_MIN) << "never";
    manager().configure(kLog, settings(first.path(), 0));
    ZIR_LOG(kLog, 0) << "three"; // back on the first target: the same stream, no truncation, no prefix
    Library::terminate();
    EXPECT_EQ(ZIRLogTest::readFile(first.path()), ZIRLogTest::myThreadId() + "  one\n three\n");
    EXPECT_EQ(ZIRLogTest::readFile(second.path()), " two\n");
}

// Logs on one target share its stream; its prefix items and flush are those of the enabled logs
// on it, so a log that leaves takes its items along, and an environment log keeps its own.
TEST_F(LogConfigure, ASharedTargetCarriesTheItemsOfItsEnabledLogs) {
    TempFile file("shared");
    const LogManager::LogIndex env{1, "CODEENV"}, other{2, "CODEOTHER"};
    ::setenv("CODEENV_LOG", file.c_str(), 1);
    ::setenv("CODEENV_PREFIX", "datetime", 1);
    manager().configure(kLog, settings(file.path(), INT_MIN, "threadid"));
    EXPECT_EQ(&manager().getLogStream(kLog), &manager().getLogStream(env));
    ZIRLogTest::writeLine(kLog, "both");
    manager().configure(kLog, settings("")); // the thread item leaves with the log
    ZIRLogTest::writeLine(env, "date only");
    manager().configure(other, settings(file.path(), INT_MIN, "threadid"));
    ZIRLogTest::writeLine(other, "both again");
    Library::terminate();
    const std::vector<std::string> lines = ZIRLogTest::splitLines(ZIRLogTest::readFile(file.path()));
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_TRUE(ZIRLogTest::matches(lines[0], ZIRLogTest::myThreadId() + " " + ZIRLogTest::kDate + "  both"))
        << lines[0];
    EXPECT_TRUE(ZIRLogTest::matches(lines[1], std::string(ZIRLogTest::kDate) + "  date only")) << lines[1];
    EXPECT_TRUE(
        ZIRLogTest::matches(lines[2], ZIRLogTest::myThreadId() + " " + ZIRLogTest::kDate + "  both again"))
        << lines[2];
}

TEST_F(LogConfigure, SetLevelChangesTheLevelOfAnyConfiguredLog) {
    struct Case {
        const char* what;
        bool fromCode;
    };
    ::setenv("CODEENV_LOG", "cout", 1);
    ::setenv("CODEENV_LEVEL", "1", 1);
    for (const Case& c : {Case{"from code", true}, Case{"from the environment", false}}) {
        const LogManager::LogIndex log = c.fromCode ? kLog : LogManager::LogIndex{1, "CODEENV"};
        if (c.fromCode)
            manager().configure(log, settings("cout", 1));
        EXPECT_FALSE(manager().isEnabled(4, log)) << c.what;
        manager().setLevel(log, 4); // the environment's log is configured by this first use
        EXPECT_TRUE(manager().isEnabled(4, log)) << c.what;
        EXPECT_FALSE(manager().isEnabled(5, log)) << c.what;
        manager().setLevel(log, INT_MIN);
        EXPECT_FALSE(manager().isEnabled(INT_MIN + 1, log)) << c.what;
        EXPECT_TRUE(manager().isEnabled(log)) << c.what;
    }
    // A disabled log stays disabled whatever its level.
    manager().setLevel({3, "CODEUNSET"}, INT_MAX);
    EXPECT_FALSE(manager().isEnabled(0, {3, "CODEUNSET"}));
}

// A tracer ends on the stream it started on, with the exit line, whatever happens to its log's
// configuration meanwhile.
TEST_F(LogConfigure, ATracerEndsWhereItStarted) {
    TempFile first("first"), second("second");
    manager().configure(kLog, settings(first.path(), 0));
    {
        FunctionLogger outer("Code", "outer", 0, kLog);
        manager().setLevel(kLog, -1);
        FunctionLogger inert("Code", "inert", 0, kLog);
        manager().configure(kLog, settings(second.path(), 0));
        FunctionLogger inner("Code", "inner", 0, kLog);
        manager().configure(kLog, settings(""));
    }
    Library::terminate();
    EXPECT_EQ(ZIRLogTest::readFile(first.path()), " Enter Code::outer\n Exit  Code::outer\n");
    EXPECT_EQ(ZIRLogTest::readFile(second.path()), " Enter Code::inner\n Exit  Code::inner\n");
}

TEST_F(LogConfigure, ReportsTheCodesMistakesOnceAndTheSecondName) {
    const std::string missing = testing::TempDir() + "no_such_directory/c.log";
    for (int i = 0; i < 2; ++i) {
        manager().configure(kLog, settings(missing, 0, "threadid,datetime"));
        EXPECT_TRUE(manager().isEnabled(kLog)) << "a target that cannot be opened keeps the log enabled";
        ZIR_LOG(kLog, 0) << "lost";
    }
    manager().configure({0, "CODESECOND"}, settings("cout"));
    ASSERT_EQ(reports.size(), 3u);
    EXPECT_NE(reports[0].find("LogSettings::prefix holds the unknown item \"threadid,datetime\""),
              std::string::npos)
        << reports[0];
    EXPECT_NE(reports[1].find("\"" + missing + "\" (LogSettings::target) cannot be opened"),
              std::string::npos)
        << reports[1];
    EXPECT_NE(reports[2].find("named both \"CODE\" and \"CODESECOND\""), std::string::npos) << reports[2];
}

TEST_F(LogConfigure, ANullNameOrAStreamOfALogThatNeverHadOneFailsItsAssertion) {
    manager().configure(kLog, settings(""));
    EXPECT_THROW(manager().getLogStream(kLog), ZIR::InternalException);
    EXPECT_THROW(manager().configure({0, nullptr}, settings("cout")), ZIR::InternalException);
    EXPECT_THROW(manager().setLevel({0, nullptr}, 1), ZIR::InternalException);
}
