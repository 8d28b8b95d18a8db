// The log manager: each log's three environment variables, the shared targets and the table of
// numbers; its misuse; and its life with logging in it: what terminate closes, what a new manager
// reads again, and that every block of the subsystem comes back, also when an allocation fails.

#include "logging/LoggingTestSupport.h"

#include <zir/core/CoreLibrary.h>
#include <zir/core/exceptions/InternalException.h>
#include <zir/core/logging/FunctionLogger.h>
#include <zir/core/logging/LogLine.h>
#include <zir/core/logging/LogSettings.h>

#include "support/CountingHooks.h"

#include "support/Environment.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <new>
#include <string>
#include <vector>

using ZIR::Core::Library;
using ZIR::Logging::FunctionLogger;
using ZIR::Logging::LogManager;
using ZIRLogTest::TempFile;

namespace {

// Tests of this fixture call Library::initialize in their own bodies, after setting their first
// variables, since a log is configured from the environment on its first query. Several end
// without calling Library::terminate themselves.
class LogRegistry : public ZIRLogTest::LibraryTest<> {
protected:
    // Asks for the instance on each call instead of keeping a reference, because a test may
    // terminate the library and initialize it again, which replaces the manager. Call it only
    // between initialize and terminate: instance() throws while there is no manager.
    static LogManager& manager() { return LogManager::instance(); }
};

} // namespace

// An empty target counts the same as an unset one. REGOFF also has level 100, so a manager that
// looked at the level alone would enable it.
TEST_F(LogRegistry, UnsetTargetDisablesTheLogWhateverLevelAndPrefixSay) {
    ::unsetenv("REGOFF_LOG");
    ::setenv("REGOFF_LEVEL", "100", 1);
    ::setenv("REGOFF_PREFIX", "threadid", 1);
    ::setenv("REGEMPTY_LOG", "", 1);
    Library::initialize();
    const LogManager::LogIndex off{0, "REGOFF"}, empty{1, "REGEMPTY"};
    for (const LogManager::LogIndex& log : {off, empty}) {
        EXPECT_FALSE(manager().isEnabled(log)) << log.name;
        // INT_MIN is the telling value: a log with a target enables it even when no level is set,
        // so here only the missing target can make it false.
        for (int level : {INT_MIN, -1, 0, 100, INT_MAX})
            EXPECT_FALSE(manager().isEnabled(level, log)) << log.name << " level " << level;
        // Asking for the stream of a disabled log is a caller's fault, reported as such.
        EXPECT_THROW(manager().getLogStream(log), ZIR::InternalException);
    }
}

// With no level variable the threshold is INT_MIN, so the log as a whole counts as enabled while
// level 0 is refused. An empty variable is different: it reads as level 0.
TEST_F(LogRegistry, WithoutLevelOnlyTheSmallestLevelIsEnabled) {
    ::setenv("REGNOLEVEL_LOG", "cout", 1);
    ::unsetenv("REGNOLEVEL_LEVEL");
    Library::initialize();
    const LogManager::LogIndex log{0, "REGNOLEVEL"};
    EXPECT_TRUE(manager().isEnabled(log));
    EXPECT_TRUE(manager().isEnabled(INT_MIN, log));
    // The nearest level above the threshold, which pins the boundary to exactly INT_MIN.
    EXPECT_FALSE(manager().isEnabled(INT_MIN + 1, log));
    EXPECT_FALSE(manager().isEnabled(0, log));
}

TEST_F(LogRegistry, LevelFollowsAtoiAndClampsOutsideInt) {
    struct Case {
        const char* value;
        int highestEnabled; // and the next level up is disabled, where there is one
    };
    const Case cases[] = {
        {"3", 3},
        {"abc", 0},
        {"", ZIRTest::kEmptyValueRemovesVariable ? INT_MIN : 0}, // removed on Windows: no level
        {" \t-7x", -7},
        {"+12", 12},
        {"2147483647", INT_MAX},
        {"2147483648", INT_MAX},
        {"123456789012345678901234567890", INT_MAX},
        {"-2147483648", INT_MIN},
        {"-2147483649", INT_MIN},
        {"-123456789012345678901234567890", INT_MIN},
    };
    const int count = static_cast<int>(sizeof cases / sizeof cases[0]);
    static std::string names[sizeof cases / sizeof cases[0]];
    for (int i = 0; i < count; ++i) {
        names[i] = "REGLEVEL" + std::to_string(i);
        ::setenv((names[i] + "_LOG").c_str(), "cout", 1);
        ::setenv((names[i] + "_LEVEL").c_str(), cases[i].value, 1);
    }
    Library::initialize();
    for (int i = 0; i < count; ++i) {
        const LogManager::LogIndex log{static_cast<unsigned int>(i), names[i].c_str()};
        const int top = cases[i].highestEnabled;
        EXPECT_TRUE(manager().isEnabled(top, log)) << "LEVEL=\"" << cases[i].value << "\"";
        EXPECT_TRUE(manager().isEnabled(INT_MIN, log)) << "LEVEL=\"" << cases[i].value << "\"";
        if (top != INT_MAX) {
            EXPECT_FALSE(manager().isEnabled(top + 1, log)) << "LEVEL=\"" << cases[i].value << "\"";
        }
    }
    // A level enables itself and every level below it, negative ones included: with level 3,
    // levels 3, 0 and -5 are enabled and 4 is not.
    const LogManager::LogIndex three{0, names[0].c_str()};
    EXPECT_TRUE(manager().isEnabled(0, three));
    EXPECT_TRUE(manager().isEnabled(-5, three));
    EXPECT_FALSE(manager().isEnabled(4, three));
}

// Each prefix value on a target of its own; the one line written shows which items it gives.
TEST_F(LogRegistry, PrefixListForms) {
    struct Case {
        const char* value; // nullptr: unset
        bool thread;
        bool date;
    };
    // Items are separated by ";", stripped of blanks and cut at the first blank inside; unknown or
    // empty items are ignored. So "\tdatetime\t;;x;threadid" gives datetime, an empty item, x and
    // threadid, of which two count, while "thread id" is cut to "thread" and gives nothing.
    const Case cases[] = {
        {nullptr, false, false},
        {"", false, false},
        {"datetime;threadid", true, true},
        {"threadid;datetime", true, true},
        {"  threadid  ;", true, false},     // blanks around it, a final ";"
        {"datetime threadid", false, true}, // one item: its first word
        {"\tdatetime\t;;x;threadid", true, true},
        {"DateTime", false, false}, // letter case counts
        {"date time", false, false},
        {";;;", false, false},
        {"threadid;threadid", true, false},
        {"thread id;datetimes", false, false},
        {"\ndatetime", false, false}, // only space and tab are blanks
    };
    const int count = static_cast<int>(sizeof cases / sizeof cases[0]);
    // The files are read back only after terminate, so they are kept until the end of the test;
    // holding them by pointer leaves each object in place while the vector grows.
    std::vector<std::unique_ptr<TempFile>> files;
    // The list is complete before any c_str() goes into a LogIndex: a later push_back could move
    // the strings and leave those pointers dangling.
    std::vector<std::string> names;
    for (int i = 0; i < count; ++i) {
        names.push_back("REGPREFIX" + std::to_string(i));
        files.push_back(std::make_unique<TempFile>(names.back()));
        ::setenv((names.back() + "_LOG").c_str(), files.back()->c_str(), 1);
        if (cases[i].value != nullptr)
            ::setenv((names.back() + "_PREFIX").c_str(), cases[i].value, 1);
        else
            ::unsetenv((names.back() + "_PREFIX").c_str());
    }
    Library::initialize();
    for (int i = 0; i < count; ++i)
        ASSERT_TRUE(ZIRLogTest::writeLine({static_cast<unsigned int>(i), names[i].c_str()}, "line"));
    // A line stays in its file's buffer until the manager closes the file, so terminate has to
    // come before the reading below.
    Library::terminate();

    for (int i = 0; i < count; ++i) {
        std::string expected;
        if (cases[i].thread)
            expected += ZIRLogTest::myThreadId() + " ";
        if (cases[i].date)
            expected += std::string(ZIRLogTest::kDate) + " ";
        // Each item is followed by one space, and the indentation adds one more before the text.
        // With both items the line is the thread, a space, the date, two spaces and "line"; with
        // none it is " line". The thread comes first whatever the order in the list.
        expected += " line\n";
        const std::string got = ZIRLogTest::readFile(files[i]->path());
        EXPECT_TRUE(ZIRLogTest::matches(got, expected))
            << "PREFIX=" << (cases[i].value ? "\"" + std::string(cases[i].value) + "\"" : "unset")
            << " gave \"" << got << "\"";
    }
}

// Logs whose target texts are equal write to one stream, and the prefix items belong to that
// stream. REGSHAREB adds its item when it is first used, so the first line has only the date, and
// the later ones have thread and date, also those written through REGSHAREA.
TEST_F(LogRegistry, LogsOfOneTargetShareAStreamAndAccumulateItems) {
    TempFile file("shared");
    ::setenv("REGSHAREA_LOG", file.c_str(), 1);
    ::setenv("REGSHAREA_PREFIX", "datetime", 1);
    ::setenv("REGSHAREB_LOG", file.c_str(), 1);
    ::setenv("REGSHAREB_PREFIX", "threadid", 1);
    // The same file under another text is another stream.
    const std::string dotted = "./" + file.path();
    ::setenv("REGSHAREC_LOG", file.path()[0] == '/' ? ("/." + file.path()).c_str() : dotted.c_str(), 1);
    Library::initialize();
    const LogManager::LogIndex a{0, "REGSHAREA"}, b{1, "REGSHAREB"}, c{2, "REGSHAREC"};

    ZIRLogTest::writeLine(a, "a alone");
    ZIRLogTest::writeLine(b, "b joined");
    ZIRLogTest::writeLine(a, "a again");
    EXPECT_EQ(&manager().getLogStream(a), &manager().getLogStream(b));
    // This is the first query of c, which opens the same file through another path. The three
    // lines still wait in the first stream's buffer and nothing is written through c, so the file
    // ends up with exactly those three.
    EXPECT_NE(&manager().getLogStream(a), &manager().getLogStream(c));
    Library::terminate();

    const std::vector<std::string> lines = ZIRLogTest::splitLines(ZIRLogTest::readFile(file.path()));
    ASSERT_EQ(lines.size(), 3u);
    const std::string date = ZIRLogTest::kDate;
    const std::string both = ZIRLogTest::myThreadId() + " " + date + " ";
    EXPECT_TRUE(ZIRLogTest::matches(lines[0], date + "  a alone")) << lines[0];
    EXPECT_TRUE(ZIRLogTest::matches(lines[1], both + " b joined")) << lines[1];
    EXPECT_TRUE(ZIRLogTest::matches(lines[2], both + " a again")) << lines[2];
}

TEST_F(LogRegistry, ConfigurationIsReadOnceOnTheFirstQueryOfItsOwnNumber) {
    ::setenv("REGFIVE_LOG", "cout", 1);
    ::unsetenv("REGTWO_LOG");
    ::unsetenv("REGLATE_LOG");
    Library::initialize();
    // Number 5 first: entries 0 to 4 exist but are configured only on their own first query.
    EXPECT_TRUE(manager().isEnabled({5, "REGFIVE"}));
    ::setenv("REGTWO_LOG", "cout", 1);
    // REGTWO_LOG was unset when number 5 was configured, so a true here shows that entry 2 was not
    // read along with it.
    EXPECT_TRUE(manager().isEnabled({2, "REGTWO"}));

    // Once configured, the environment no longer matters during this manager's life.
    EXPECT_FALSE(manager().isEnabled({7, "REGLATE"}));
    ::setenv("REGLATE_LOG", "cout", 1);
    // A disabled result is kept just as an enabled one is: setting the target afterwards does not
    // switch the log on.
    EXPECT_FALSE(manager().isEnabled({7, "REGLATE"}));
    ::unsetenv("REGFIVE_LOG");
    EXPECT_TRUE(manager().isEnabled({5, "REGFIVE"}));

    // The number alone names the log: another name for number 5 gets number 5's configuration.
    ::unsetenv("REGOTHER_LOG");
    // REGOTHER_LOG is unset, so a lookup by name would answer false.
    EXPECT_TRUE(manager().isEnabled({5, "REGOTHER"}));
}

TEST_F(LogRegistry, TargetTextIsCaseAndBlankSensitive) {
    const std::string dir = testing::TempDir();
    ASSERT_EQ(::chdir(dir.c_str()), 0);
    // The target text, the file its line is read back from, and whether the file opens.
    struct Row {
        const char* text;
        const char* file;
        bool opens;
    };
#if defined(_WIN32)
    // Windows file names ignore letter case, lose a trailing blank and cannot hold a tab.
    const Row rows[] = {{"Cout", "cOUT", true},
                        {" cout", " cout", true},
                        {"blank ", "blank", true},
                        {"DEBUGGER", "DEBUGGER", true},
                        {"debugger\t", "debugger\t", false}};
#else
    const Row rows[] = {{"Cout", "Cout", true},
                        {" cout", " cout", true},
                        {"cout ", "cout ", true},
                        {"DEBUGGER", "DEBUGGER", true},
                        {"debugger\t", "debugger\t", true}};
#endif
    constexpr int count = static_cast<int>(sizeof rows / sizeof rows[0]);
    for (const Row& row : rows)
        std::remove(row.file);
    std::string names[count];
    for (int i = 0; i < count; ++i) {
        names[i] = "REGCASE" + std::to_string(i);
        ::setenv((names[i] + "_LOG").c_str(), rows[i].text, 1);
    }
    Library::initialize();
    for (int i = 0; i < count; ++i)
        ZIRLogTest::writeLine({static_cast<unsigned int>(i), names[i].c_str()}, names[i]);
    Library::terminate();
    for (int i = 0; i < count; ++i) {
        EXPECT_EQ(ZIRLogTest::readFile(dir + rows[i].file), rows[i].opens ? " " + names[i] + "\n" : "")
            << "\"" << rows[i].text << "\"";
        std::remove(rows[i].file);
    }
}

TEST_F(LogRegistry, NullNameIsRefusedAndChangesNothing) {
    ::setenv("REGNULL_LOG", "cout", 1);
    Library::initialize();
    // The number is usable and only the name is null; all three queries refuse it with an
    // exception instead of answering false.
    const LogManager::LogIndex unnamed{3, nullptr};
    EXPECT_THROW(manager().isEnabled(unnamed), ZIR::InternalException);
    EXPECT_THROW(manager().isEnabled(0, unnamed), ZIR::InternalException);
    EXPECT_THROW(manager().getLogStream(unnamed), ZIR::InternalException);
    // Number 3 is still unconfigured: its first real query reads the environment.
    EXPECT_TRUE(manager().isEnabled({3, "REGNULL"}));
}

TEST_F(LogRegistry, FailedConfigurationLeavesTheLogUnconfigured) {
    // Installed before the library is initialized, so that the manager made below allocates
    // through the hooks.
    ZIRTest::installCountingHooks();
    TempFile file("failing");
    ::setenv("REGFAIL_LOG", file.c_str(), 1);
    ::setenv("REGFAIL_PREFIX", "threadid", 1);
    Library::initialize();
    const LogManager::LogIndex log{9, "REGFAIL"};
    // Fail each allocation of the first query in turn; the query after each failure starts afresh.
    int failures = 0;
    // Fails the k-th allocation for k = 1, 2 and so on, until a query gets through. If the first
    // query made 6 allocations, rounds 1 to 6 would throw and round 7 would leave the loop with
    // failures at 6. The bound of 1000 only keeps the loop finite.
    for (long k = 1; k < 1000; ++k) {
        // Each round needs a new manager, because the retry has configured the log and a
        // configured log does not repeat that work.
        Library::terminate();
        Library::initialize();
        // Armed after initialize, so that k counts the allocations of the query and not those of
        // the library's start.
        ZIRTest::counters().failAllocation(k);
        bool enabled = false;
        try {
            enabled = manager().isEnabled(log);
        } catch (const std::bad_alloc&) {
            ++failures;
            // The retry allocates too, so the injected failure is switched off first.
            ZIRTest::counters().failAllocation(0);
            ASSERT_TRUE(manager().isEnabled(log)) << "after failing allocation " << k;
            continue;
        }
        ZIRTest::counters().failAllocation(0);
        EXPECT_TRUE(enabled);
        break;
    }
    // Without this check the test would also pass if no allocation went through the hooks and the
    // first round simply succeeded.
    EXPECT_GT(failures, 3);
    ASSERT_TRUE(ZIRLogTest::writeLine(log, "configured"));
    Library::terminate();
    // The file was configured again and again, yet it holds one line with the thread once: the
    // failed attempts leave no trace in it.
    EXPECT_EQ(ZIRLogTest::readFile(file.path()), ZIRLogTest::myThreadId() + "  configured\n");
}

// ---- misuse of the manager -----------------------------------------------------------------

TEST(Lifecycle, LogManagerMisuseFails) {
    EXPECT_THROW(ZIR::Logging::LogManager::terminate(), ZIR::InternalException);
    try {
        ZIR::Logging::LogManager::instance();
        FAIL();
    } catch (const ZIR::InternalException& e) {
        // The message is the text of the condition that did not hold: "pLogManager_" where a
        // manager is needed, "!pLogManager_" where there must be none yet.
        EXPECT_STREQ(e.message(), "pLogManager_");
        EXPECT_STREQ(e.file(), "src/core/logging/LogManager.cpp");
    }
    Library::initialize();
    try {
        ZIR::Logging::LogManager::initialize();
        FAIL();
    } catch (const ZIR::InternalException& e) {
        EXPECT_STREQ(e.message(), "!pLogManager_");
    }
    // The refused second initialize must leave the first manager in place, or this terminate would
    // throw.
    Library::terminate();
}

// ---- the manager's life --------------------------------------------------------------------

TEST(LogManagerLifecycle, TerminateClosesEveryFileTarget) {
    const TempFile first("first"), second("second");
    ::setenv("LIFEA_LOG", first.c_str(), 1);
    ::setenv("LIFEB_LOG", second.c_str(), 1);
    Library::initialize();
    ZIRLogTest::writeLine({0, "LIFEA"}, "to the first file");
    ZIRLogTest::writeLine({1, "LIFEB"}, "to the second file");
    // Flushing a log does not flush its file: the text is still in the file's buffer.
    EXPECT_EQ(ZIRLogTest::readFile(first.path()), "");
    Library::terminate();
    EXPECT_EQ(ZIRLogTest::readFile(first.path()), " to the first file\n");
    EXPECT_EQ(ZIRLogTest::readFile(second.path()), " to the second file\n");
}

TEST(LogManagerLifecycle, ANewManagerReadsTheEnvironmentAgainAndTruncates) {
    const TempFile file("again"), other("other");
    const LogManager::LogIndex log{3, "LIFEAGAIN"};
    ::setenv("LIFEAGAIN_LOG", file.c_str(), 1);
    Library::initialize();
    ZIRLogTest::writeLine(log, "first life");
    // The configuration is read once per manager.
    ::setenv("LIFEAGAIN_LOG", other.c_str(), 1);
    // The variable now names the other file, but the log keeps the stream it got on its first
    // query.
    ZIRLogTest::writeLine(log, "still the first file");
    Library::terminate();
    EXPECT_EQ(ZIRLogTest::readFile(file.path()), " first life\n still the first file\n");

    ::setenv("LIFEAGAIN_LOG", file.c_str(), 1);
    Library::initialize();
    ZIRLogTest::writeLine(log, "second life");
    Library::terminate();
    // Only the second life's line is left, because a new manager opens the target afresh and that
    // empties the file.
    EXPECT_EQ(ZIRLogTest::readFile(file.path()), " second life\n");

    ::unsetenv("LIFEAGAIN_LOG");
    Library::initialize();
    // The same number and name were enabled under the previous manager; nothing of that is carried
    // over.
    EXPECT_FALSE(LogManager::instance().isEnabled(log));
    Library::terminate();
}

TEST(LogManagerLifecycle, AManagerThatLogsNothingOpensNothing) {
    const TempFile file("untouched");
    ::setenv("LIFEIDLE_LOG", file.c_str(), 1);
    Library::initialize();
    Library::terminate();
    // A target is opened on its log's first query, not by initialize, so the file named in
    // LIFEIDLE_LOG must not exist even after a full life.
    EXPECT_FALSE(std::ifstream(file.path()).good());
}

// Every block of a manager's life - table, map, streams, count records, indentation entries, a
// configuration from code, the terminating thread's ZIR_LOG buffer - goes through the hooks and is
// back after terminate; a failure at any allocation leaks nothing.
TEST(LogManagerLifecycle, EveryAllocationComesBackAlsoWhenOneFails) {
    ZIRTest::installCountingHooks();
    ZIRTest::Counters& counters = ZIRTest::counters();
    const TempFile file("hooks");
    ::setenv("LIFEHOOKS_LOG", file.c_str(), 1);
    ::setenv("LIFEHOOKS_PREFIX", "threadid;datetime", 1);
    ::setenv("LIFEHOOKS_LEVEL", "2", 1);
    ::setenv("LIFEHOOKSOUT_LOG", "cout", 1);
    ::setenv("LIFEHOOKSDBG_LOG", "debugger", 1);

    auto lifeOfAManager = [&] {
        Library::initialize();
        try {
            const LogManager::LogIndex toFile{4, "LIFEHOOKS"}, out{1, "LIFEHOOKSOUT"}, dbg{2, "LIFEHOOKSDBG"};
            FunctionLogger traced("Lifecycle", "life", 1, toFile);
            ZIRLogTest::writeLine(toFile, "a line under a tracer");
            ZIRLogTest::writeLine(out, "a line on standard output");
            ZIRLogTest::writeLine(dbg, "a line for the debugger");
            ZIR_LOG(toFile, 1) << "a ZIR_LOG line " << 42 << std::string(300, 'x');
            ZIR::Logging::LogSettings settings;
            settings.target = file.c_str();
            settings.prefix = "datetime";
            LogManager::instance().configure({6, "LIFEHOOKSCODE"}, settings);
        } catch (...) {
            Library::terminate();
            throw;
        }
        Library::terminate();
    };

    const long baseline = counters.outstanding();
    lifeOfAManager();
    const long perLife = counters.allocations.load();
    EXPECT_GT(perLife, 0);
    EXPECT_EQ(counters.outstanding(), baseline);

    int failures = 0;
    for (long k = 1;; ++k) {
        counters.failAllocation(k);
        bool failed = false;
        try {
            lifeOfAManager();
        } catch (const std::bad_alloc&) {
            failed = true;
            ++failures;
        }
        counters.failAllocation(0);
        ASSERT_EQ(counters.outstanding(), baseline) << "allocation " << k << " failed";
        EXPECT_FALSE(Library::isInitialized());
        if (!failed)
            break;
        ASSERT_LT(k, 10000);
    }
    EXPECT_GT(failures, 5);
}
