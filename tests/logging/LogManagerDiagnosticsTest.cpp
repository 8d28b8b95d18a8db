// The reports of misconfiguration: which configurations give which reports, each once per log and
// cause, to the host's handler, to standard error by default, or to nobody.

#include "logging/LoggingTestSupport.h"
#include "support/Environment.h"

#include <zir/core/CoreLibrary.h>
#include <zir/core/logging/LogLine.h>
#include <zir/core/logging/LogManager.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

using ZIR::Logging::LogManager;

namespace {

// Guards reports while racing threads call collect(). The tests clear and read reports without it,
// which works only because they do so before their threads start or after they are joined.
std::mutex reportsMutex;
std::vector<std::string> reports;

void collect(const char* text) {
    const std::lock_guard<std::mutex> lock(reportsMutex);
    reports.emplace_back(text);
}

// Holds borrowed pointers: a text built at run time, such as missing, has to outlive the table of
// cases.
struct Variable {
    const char* name;
    const char* value;
};

struct DiagnosisCase {
    const char* what;
    std::vector<Variable> variables;
    // The texts each report must hold, one entry per report, in order; none: no report.
    std::vector<std::vector<std::string>> expected;
};

// Installs the handler once per test and leaves initialize() to the test itself, so that a test
// can restart the library with different variables. The handler stays in force across these
// restarts, and the loops below rely on that.
class LogDiagnostics : public ZIRLogTest::LibraryTest<> {
protected:
    void SetUp() override {
        reports.clear();
        LogManager::setDiagnosticHandler(&collect);
    }
};

void expectReports(const std::vector<std::vector<std::string>>& expected, const char* what) {
    // A wrong count leaves only this helper, so a caller's loop still goes on to its next case; it
    // also keeps reports[i] within bounds.
    ASSERT_EQ(reports.size(), expected.size()) << what;
    for (std::size_t i = 0; i < expected.size(); ++i)
        for (const std::string& part : expected[i])
            EXPECT_NE(reports[i].find(part), std::string::npos)
                << what << ": \"" << reports[i] << "\" lacks " << part;
}

} // namespace

TEST_F(LogDiagnostics, EachMisconfigurationIsReportedOnceOnTheFirstQuery) {
    const std::string missing = testing::TempDir() + "no_such_directory/p.log";
    // Prefix items are split at semicolons, trimmed and compared with case. Thus
    // "DateTime;threadid; junk ;;" leaves DateTime and junk unknown, both named in a single
    // report, while "threadid,datetime" has no semicolon and counts as one unknown item.
    const std::vector<DiagnosisCase> cases = {
        {"a comma instead of ;",
         {{"DIAG_LOG", "cout"}, {"DIAG_PREFIX", "threadid,datetime"}},
         {{"log DIAG (number 0)", "DIAG_PREFIX", "\"threadid,datetime\"", "datetimems"}}},
        {"two unknown items and a known one, one report",
         {{"DIAG_LOG", "cout"}, {"DIAG_PREFIX", "DateTime;threadid; junk ;;"}},
         {{"\"DateTime\", \"junk\""}}},
        {"known items, blanks and empty items",
         {{"DIAG_LOG", "cout"}, {"DIAG_PREFIX", " datetime ;;threadid;"}},
         {}},
        {"the prefix of a log without a target is not read", {{"DIAG_PREFIX", "junk"}}, {}},
        {"a level that is not a number",
         {{"DIAG_LEVEL", "abc"}},
         {{"DIAG_LEVEL \"abc\" is not a number", "level is 0"}}},
        {"digits and then text", {{"DIAG_LEVEL", "3x"}}, {{"\"3x\"", "level is 3"}}},
        // Windows removes a variable set to "": an unset level, which is no misconfiguration.
        {"an empty level",
         {{"DIAG_LEVEL", ""}},
         ZIRTest::kEmptyValueRemovesVariable ? std::vector<std::vector<std::string>>{}
                                             : std::vector<std::vector<std::string>>{{"DIAG_LEVEL \"\""}}},
        {"numbers with blanks and signs", {{"DIAG_LEVEL", " -7 "}}, {}},
        {"a number beyond int clamps without a report", {{"DIAG_LEVEL", "99999999999"}}, {}},
        {"a file that cannot be opened",
         {{"DIAG_LOG", missing.c_str()}},
         {{"\"" + missing + "\"", "DIAG_LOG", "cannot be opened"}}},
        {"three causes at once, in the order prefix, level, target",
         {{"DIAG_LOG", missing.c_str()}, {"DIAG_PREFIX", "x"}, {"DIAG_LEVEL", "y"}},
         {{"\"x\""}, {"\"y\""}, {"cannot be opened"}}},
        {"a good configuration",
         {{"DIAG_LOG", "cout"}, {"DIAG_LEVEL", "2"}, {"DIAG_PREFIX", "threadid"}},
         {}},
    };
    for (const DiagnosisCase& c : cases) {
        // Environment variables outlive a case, so without this the previous case's settings would
        // leak into the next.
        for (const char* suffix : {"_LOG", "_LEVEL", "_PREFIX"})
            ::unsetenv((std::string("DIAG") + suffix).c_str());
        for (const Variable& v : c.variables)
            ::setenv(v.name, v.value, 1);
        reports.clear();
        // Each case needs a new manager: a log's configuration is kept after its first query, and
        // the cases share number 0.
        ZIR::Core::Library::initialize();
        const LogManager::LogIndex log{0, "DIAG"};
        // Only the reports matter, so the results are dropped. This first query has to give them;
        // the second query and the line must add none.
        LogManager::instance().isEnabled(log);
        LogManager::instance().isEnabled(3, log);
        ZIR_LOG(log, 0) << "a line";
        ZIR::Core::Library::terminate();
        expectReports(c.expected, c.what);
    }
}

// A second name for a number: reported once, with both names, and the log keeps the first name's
// configuration; the same name at another address is no second name.
TEST_F(LogDiagnostics, ASecondNameForALogNumberIsReportedWithBothNames) {
    ::setenv("GRADE_LOG", "cout", 1);
    ::setenv("DENOISE_LOG", "cout", 1);
    ::setenv("DENOISE_LEVEL", "5", 1);
    ZIR::Core::Library::initialize();
    const std::string copy = "GRADE"; // the first name's text elsewhere in memory
    const LogManager::LogIndex grade{3, "GRADE"};
    const LogManager::LogIndex gradeCopy{3, copy.c_str()};
    // The same number as GRADE with another text makes the clash. Were DENOISE's own level 5 in
    // force, the query for level 5 below would be true.
    const LogManager::LogIndex denoise{3, "DENOISE"};
    LogManager& manager = LogManager::instance();
    EXPECT_TRUE(manager.isEnabled(grade));
    EXPECT_TRUE(manager.isEnabled(gradeCopy));
    // Names are compared by text, not by address: two different pointers to "GRADE" have given no
    // report.
    EXPECT_TRUE(reports.empty());
    for (int i = 0; i < 3; ++i) {
        EXPECT_TRUE(manager.isEnabled(denoise));
        EXPECT_FALSE(manager.isEnabled(5, denoise)) << "GRADE's level, the lowest";
        EXPECT_TRUE(manager.isEnabled(grade));
    }
    expectReports({{"log number 3", "\"GRADE\"", "\"DENOISE\""}}, "the clash");
}

// Two threads making the first query of a misconfigured log at once: one report.
TEST_F(LogDiagnostics, RacingFirstQueriesReportOnce) {
    ::setenv("RACE_LEVEL", "high", 1);
    // In a single round the threads may happen to run one after another; repeating with a new
    // manager gives the race more chances.
    for (int round = 0; round < 20; ++round) {
        reports.clear();
        ZIR::Core::Library::initialize();
        std::vector<std::thread> threads;
        for (int t = 0; t < 4; ++t)
            threads.emplace_back([] { LogManager::instance().isEnabled({7, "RACE"}); });
        // Joined before terminate(), so that no thread still queries the manager, and before
        // reports is read without the lock.
        for (std::thread& t : threads)
            t.join();
        ZIR::Core::Library::terminate();
        expectReports({{"RACE_LEVEL \"high\""}}, "racing first queries");
    }
}

// A plain TEST, because the fixture would install collect() in place of the default handler.
TEST(LogDiagnosticsHandler, TheDefaultWritesOneLineToStandardErrorAndNullIsSilent) {
    ::setenv("DEFAULT_LEVEL", "abc", 1);
    ::setenv("SILENT_LEVEL", "abc", 1);
    testing::internal::CaptureStderr();
    ZIR::Core::Library::initialize();
    LogManager::instance().isEnabled({0, "DEFAULT"});
    // The handler changes between the two queries, while the library runs. SILENT has the same bad
    // level as DEFAULT, so the exact comparison below would fail if it wrote a line too.
    LogManager::setDiagnosticHandler(nullptr);
    LogManager::instance().isEnabled({1, "SILENT"});
    ZIR::Core::Library::terminate();
    const std::string written = testing::internal::GetCapturedStderr();
    EXPECT_EQ(written,
              "ZIR Core: log DEFAULT (number 0): DEFAULT_LEVEL \"abc\" is not a number; the level is 0\n");
}
