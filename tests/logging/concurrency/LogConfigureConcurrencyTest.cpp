// Configuration from code while threads log: retargeting and turning a log off and on while 8
// threads write (ZIR_LOG and the four-step form), setLevel flipping, configure racing the first
// queries of the same log, and ZIR_LOG lines while other writers change ostr()'s format state.
// Every line a writer wrote is found once, whole, in one of the targets.

#include "logging/LoggingTestSupport.h"
#include "support/Environment.h"

#include <zir/core/CoreLibrary.h>
#include <zir/core/logging/LogLine.h>
#include <zir/core/logging/LogSettings.h>

#include <gtest/gtest.h>

#include <atomic>
#include <climits>
#include <cstdlib>
#include <iomanip>
#include <set>
#include <string>
#include <thread>
#include <vector>

using ZIR::Core::Library;
using ZIR::Logging::LogManager;
using ZIR::Logging::LogSettings;
using ZIRLogTest::TempFile;

namespace {

constexpr int kThreads = 8;
#ifdef ZIR_TEST_SANITIZED
constexpr int kLines = 1500;
#else
constexpr int kLines = 6000;
#endif

const LogManager::LogIndex kLog{0, "RETARGET"};
const char kPayload[] = "a line that must arrive whole";

LogSettings settings(const std::string& target, int level) {
    LogSettings s;
    s.target = ZIR::String(target.c_str());
    s.level = level;
    return s;
}

// Counts a line as written when its text is evaluated (only lines that are written are).
int written(std::atomic<long>& count, int value) {
    count.fetch_add(1, std::memory_order_relaxed);
    return value;
}

// Writes lines "w<thread> <i> <payload>" at level 5, half with ZIR_LOG, half in the four-step form.
void writeLines(int thread, std::atomic<long>& count) {
    LogManager& manager = LogManager::instance();
    for (int i = 0; i < kLines; ++i) {
        if (i % 2 == 0) {
            ZIR_LOG(kLog, 5) << "w" << thread << " " << written(count, i) << " " << kPayload;
        } else if (manager.isEnabled(5, kLog)) {
            ZIR::Logging::LogStream& stream = manager.getLogStream(kLog);
            ZIR::Logging::LogStreamLocker locker(&stream);
            stream.ostr() << "w" << thread << " " << written(count, i) << " " << kPayload << "\n";
        }
    }
}

// Every line of the files whole, none twice; returns how many there are.
long checkLines(const std::vector<const TempFile*>& files) {
    std::set<std::string> seen;
    long lines = 0;
    int bad = 0;
    for (const TempFile* file : files) {
        for (const std::string& line : ZIRLogTest::splitLines(ZIRLogTest::readFile(file->path()))) {
            ++lines;
            const std::string suffix = std::string(" ") + kPayload;
            const bool whole = line.size() > 2 + suffix.size() && line.compare(0, 2, " w") == 0 &&
                               line.compare(line.size() - suffix.size(), suffix.size(), suffix) == 0;
            if ((!whole || !seen.insert(line).second) && ++bad <= 5)
                ADD_FAILURE() << (whole ? "twice: " : "torn: ") << line;
        }
    }
    return lines;
}

class LogConfigureConcurrency : public ZIRLogTest::LibraryTest<> {};

} // namespace

TEST_F(LogConfigureConcurrency, RetargetingWhileEightThreadsWriteLosesAndTearsNoLine) {
    TempFile a("a"), b("b"), c("c");
    ::unsetenv("RETARGET_LOG");
    Library::initialize();
    LogManager& manager = LogManager::instance();
    manager.configure(kLog, settings(a.path(), 5));
    std::atomic<long> count{0};
    std::atomic<bool> done{false};
    std::vector<std::thread> writers;
    for (int t = 0; t < kThreads; ++t)
        writers.emplace_back([t, &count] { writeLines(t, count); });
    std::thread controller([&] {
        const std::string targets[] = {b.path(), "", a.path(), c.path()};
        for (int round = 0; !done.load(); ++round) {
            manager.configure(kLog, settings(targets[round % 4], 5));
            std::this_thread::yield();
        }
    });
    for (std::thread& w : writers)
        w.join();
    done.store(true);
    controller.join();
    Library::terminate();
    EXPECT_EQ(checkLines({&a, &b, &c}), count.load());
    EXPECT_GT(count.load(), 0);
}

TEST_F(LogConfigureConcurrency, SetLevelFlippingWhileThreadsWrite) {
    TempFile file("levels");
    ::unsetenv("RETARGET_LOG");
    Library::initialize();
    LogManager& manager = LogManager::instance();
    manager.configure(kLog, settings(file.path(), 5));
    std::atomic<long> count{0};
    std::atomic<bool> done{false};
    std::atomic<long> wrongAnswers{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads / 2; ++t)
        threads.emplace_back([t, &count] { writeLines(t, count); });
    for (int t = 0; t < kThreads / 2; ++t)
        threads.emplace_back([&] {
            // The level is 4 or 9: level 4 is always on, 10 never, and the log is enabled throughout.
            for (int i = 0; i < kLines; ++i)
                if (!manager.isEnabled(4, kLog) || manager.isEnabled(10, kLog) || !manager.isEnabled(kLog))
                    wrongAnswers.fetch_add(1);
        });
    manager.setLevel(kLog, 9);
    std::thread flipper([&] {
        for (int round = 0; !done.load(); ++round)
            manager.setLevel(kLog, round % 2 == 0 ? 4 : 9);
    });
    for (std::thread& t : threads)
        t.join();
    done.store(true);
    flipper.join();
    Library::terminate();
    EXPECT_EQ(wrongAnswers.load(), 0);
    EXPECT_EQ(checkLines({&file}), count.load());
}

// Threads making their first queries of a log while the host configures it: afterwards every one
// of them sees the code's configuration, and the environment's target was never written.
TEST_F(LogConfigureConcurrency, ConfigureRacesTheFirstQueries) {
    TempFile fromEnvironment("environment"), fromCode("code");
    for (int round = 0; round < 20; ++round) {
        ::setenv("RETARGET_LOG", fromEnvironment.c_str(), 1);
        ::setenv("RETARGET_LEVEL", "9", 1);
        Library::initialize();
        LogManager& manager = LogManager::instance();
        std::atomic<bool> go{false};
        std::vector<std::thread> threads;
        for (int t = 0; t < 4; ++t)
            threads.emplace_back([&] {
                while (!go.load())
                    std::this_thread::yield();
                manager.isEnabled(kLog);
            });
        go.store(true);
        manager.configure(kLog, settings(fromCode.path(), 1));
        for (std::thread& t : threads)
            t.join();
        EXPECT_TRUE(manager.isEnabled(1, kLog));
        EXPECT_FALSE(manager.isEnabled(2, kLog)) << "the environment's level 9 came after the code";
        ZIR_LOG(kLog, 1) << "code";
        Library::terminate();
        EXPECT_EQ(ZIRLogTest::readFile(fromCode.path()), " code\n");
    }
}

// Four-step writers change ostr()'s notation and precision under the lock while ZIR_LOG lines are
// formatted outside it: each ZIR_LOG line has one whole state (fixed or scientific throughout, or
// the first).
TEST_F(LogConfigureConcurrency, ZirLogLinesTakeAWholeFormatState) {
    TempFile file("format");
    ::unsetenv("RETARGET_LOG");
    Library::initialize();
    LogManager& manager = LogManager::instance();
    manager.configure(kLog, settings(file.path(), 5));
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([t, &manager] {
            ZIR::Logging::LogStream& stream = manager.getLogStream(kLog);
            for (int i = 0; i < kLines / 4; ++i) {
                if (t % 2 == 0) {
                    ZIR::Logging::LogStreamLocker locker(&stream);
                    if (i % 2 == 0)
                        stream.ostr() << std::fixed << std::setprecision(2);
                    else
                        stream.ostr() << std::scientific << std::setprecision(4);
                    stream.ostr() << "s " << 0.5 << " " << 0.5 << "\n";
                } else {
                    ZIR_LOG(kLog, 5) << "m " << 0.5 << " " << 0.5;
                }
            }
        });
    for (std::thread& t : threads)
        t.join();
    Library::terminate();
    int bad = 0;
    for (const std::string& line : ZIRLogTest::splitLines(ZIRLogTest::readFile(file.path()))) {
        const std::string rest = line.substr(3);
        // (the stream's first state until a four-step writer changed it)
        if (rest != "0.50 0.50" && rest != "5.0000e-01 5.0000e-01" && rest != "0.5 0.5" && ++bad <= 5)
            ADD_FAILURE() << line;
    }
}
