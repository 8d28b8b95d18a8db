// Bad input, nothing lost: log targets that cannot be opened, log numbers too large for the table,
// and huge or odd values of the environment variables. Each gives a defined result, and the library
// stays usable afterwards.

#include "FailureInjection.h"
#include "logging/LoggingTestSupport.h"

#include <zir/core/CoreLibrary.h>
#include <zir/core/SystemUtilities.h>
#include <zir/core/logging/FunctionLogger.h>
#include <zir/core/logging/LogManager.h>
#include <zir/core/logging/LogStream.h>
#include <zir/core/logging/LogStreamLocker.h>

#include "support/Environment.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <new>
#include <stdexcept>
#include <string>
#include <vector>

using namespace ZIR;
using Logging::LogManager;

namespace {

class BadInput : public ZIRLogTest::LibraryTest<ZIRTest::HookedTest> {};

// Writes a line and traces a function on the log; the text may be lost, nothing else happens.
void writeAndTrace(const LogManager::LogIndex& log) {
    EXPECT_TRUE(ZIRLogTest::writeLine(log, "a line that goes nowhere"));
    { Logging::FunctionLogger trace("BadInput", "trace", log); }
    EXPECT_EQ(LogManager::instance().getLogStream(log).getIndent(), 0);
}

} // namespace

TEST_F(BadInput, TargetsThatCannotBeOpenedAreEnabledAndLoseTheirText) {
    ZIRLogTest::TempFile good("good");
    const std::string directory = testing::TempDir();
    const std::vector<std::string> targets = {directory, "/nonexistent-zir-folder/sub/log.txt",
                                              directory + "."};
    setenv("BADGOOD_LOG", good.c_str(), 1);
    Core::Library::initialize();
    LogManager& manager = LogManager::instance();
    for (std::size_t i = 0; i < targets.size(); ++i) {
        const std::string name = "BADTARGET" + std::to_string(i);
        setenv((name + "_LOG").c_str(), targets[i].c_str(), 1);
        const LogManager::LogIndex log = {static_cast<unsigned>(i), name.c_str()};
        EXPECT_TRUE(manager.isEnabled(log)) << targets[i];
        writeAndTrace(log);
        EXPECT_TRUE(manager.getLogStream(log).ostr().bad()) << targets[i];
        unsetenv((name + "_LOG").c_str());
    }
    // Other logs work on.
    const LogManager::LogIndex goodLog = {9, "BADGOOD"};
    EXPECT_TRUE(ZIRLogTest::writeLine(goodLog, "still here"));
    Core::Library::terminate();
    unsetenv("BADGOOD_LOG");
    EXPECT_EQ(ZIRLogTest::readFile(good.path()), " still here\n");
}

TEST_F(BadInput, LogNumbersTooLargeForTheTableFailAndTheManagerStaysUsable) {
    ZIRTest::Counters& c = ZIRTest::counters();
    ZIRLogTest::TempFile file("huge-number");
    setenv("BADHUGE_LOG", file.c_str(), 1);
    Core::Library::initialize();
    LogManager& manager = LogManager::instance();
    const LogManager::LogIndex small = {4, "BADHUGE"};
    EXPECT_TRUE(manager.isEnabled(small));
    const long before = c.outstanding();
    // The host refuses blocks above 1 GiB, as a system without that much memory would.
    c.sizeLimit = std::size_t(1) << 30;
    for (unsigned int index : {0xffffffffu, 0xfffffffeu, 0x80000000u, 0x10000000u}) {
        const LogManager::LogIndex huge = {index, "BADHUGE"};
        bool failed = false;
        try {
            manager.isEnabled(huge);
        } catch (const std::bad_alloc&) {
            failed = true;
        } catch (const std::length_error&) {
            failed = true;
        }
        EXPECT_TRUE(failed) << index;
        EXPECT_EQ(c.outstanding(), before) << index; // nothing configured, nothing kept
        // The same number fails again; the logs below it work as before.
        EXPECT_THROW(manager.isEnabled(5, huge), std::bad_alloc) << index;
        EXPECT_TRUE(manager.isEnabled(small));
        EXPECT_TRUE(ZIRLogTest::writeLine(small, "after " + std::to_string(index)));
    }
    c.sizeLimit = 0;
    const LogManager::LogIndex next = {5, "BADHUGE"};
    EXPECT_TRUE(manager.isEnabled(next)); // the table still grows
    Core::Library::terminate();
    unsetenv("BADHUGE_LOG");
    EXPECT_EQ(ZIRLogTest::splitLines(ZIRLogTest::readFile(file.path())).size(), 4u);
}

TEST_F(BadInput, HugeAndOddLevels) {
    struct Row {
        const char* level;
        int expected;
    };
    const std::vector<Row> rows = {
        {"99999999999999999999", INT_MAX},
        {"2147483648", INT_MAX},
        {"-2147483649", INT_MIN},
        {"-99999999999999999999", INT_MIN},
        {"2147483647", INT_MAX},
        {"-2147483648", INT_MIN},
        {"  \t-0", 0},
        {"abc", 0},
        {"+", 0},
        {"- 5", 0},
        {"1e5", 1},
        {"0x10", 0},
        {"  +42xyz", 42},
        {"", ZIRTest::kEmptyValueRemovesVariable ? INT_MIN : 0}, // removed on Windows: no level
        {"\n\v\f\r 7", 7},
        {"00000000000000000000000000000000000000000012", 12},
    };
    Core::Library::initialize();
    LogManager& manager = LogManager::instance();
    setenv("BADLEVEL_LOG", "debugger", 1);
    unsigned int index = 0;
    for (const Row& row : rows) {
        const std::string name = "BADLEVEL" + std::to_string(index);
        setenv((name + "_LOG").c_str(), "debugger", 1);
        setenv((name + "_LEVEL").c_str(), row.level, 1);
        const LogManager::LogIndex log = {index++, name.c_str()};
        EXPECT_TRUE(manager.isEnabled(row.expected, log)) << '"' << row.level << '"';
        if (row.expected < INT_MAX) {
            EXPECT_FALSE(manager.isEnabled(row.expected + 1, log)) << '"' << row.level << '"';
        }
        unsetenv((name + "_LOG").c_str());
        unsetenv((name + "_LEVEL").c_str());
    }
    unsetenv("BADLEVEL_LOG");
}

TEST_F(BadInput, HugeAndOddPrefixLists) {
    ZIRLogTest::TempFile file("prefix");
    // A million empty items once took the first query (under the manager's lock) a quarter of a
    // minute: the list was split by erasing each item from the front of the text.
#ifdef ZIR_TEST_SANITIZED
    const std::size_t n = 1 << 16;
#else
    const std::size_t n = 1 << 20;
#endif
    // Where a variable is shorter (Windows: 32,767 characters), the longest list it can hold.
    const std::size_t items = std::min(n, (ZIRTest::kLongestEnvironmentValue - 10) / 3);
    const std::string huge =
        std::string(items, ';') + "threadid" + std::string(items, ' ') + ";" + std::string(items, 'x');
    setenv("BADPREFIX_LOG", file.c_str(), 1);
    setenv("BADPREFIX_PREFIX", huge.c_str(), 1);
    Core::Library::initialize();
    const LogManager::LogIndex log = {0, "BADPREFIX"};
    EXPECT_TRUE(ZIRLogTest::writeLine(log, "x"));
    Core::Library::terminate();
    unsetenv("BADPREFIX_LOG");
    unsetenv("BADPREFIX_PREFIX");
    EXPECT_EQ(ZIRLogTest::readFile(file.path()), ZIRLogTest::myThreadId() + "  x\n");
}

TEST_F(BadInput, HugeAndOddProcessorCounts) {
    struct Row {
        const char* value;
        int expected;
    };
    const std::vector<Row> rows = {
        {"99999999999999999999", INT_MAX},
        {"2147483648", INT_MAX},
        {"2147483647", INT_MAX},
        {"-99999999999999999999", 1},
        {"-1", 1},
        {"0", 1},
        {"", 1},
        {"abc", 1},
        {" \t+16cores", 16},
        {"0x10", 1},
        {"1e3", 1},
        {"512", 512},
    };
    for (const Row& row : rows) {
        setenv("NUMBER_OF_PROCESSORS", row.value, 1);
        EXPECT_EQ(getNumberOfCores(), row.expected) << '"' << row.value << '"';
    }
    unsetenv("NUMBER_OF_PROCESSORS");
    EXPECT_EQ(getNumberOfCores(), 1);
}
