// Queries of configured logs take no lock: threads ask about configured logs and write to them
// while other threads make first queries of new numbers, many of which grow the table, and of
// logs on targets that are being opened at the same moment. Every answer must be the configured
// one, every stream the one its target shares, and every line whole.

#include "logging/LoggingTestSupport.h"

#include <zir/core/CoreLibrary.h>
#include <zir/core/logging/LogManager.h>
#include <zir/core/logging/LogStream.h>

#include "support/Environment.h"

#include <gtest/gtest.h>

#include <atomic>
#include <climits>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

using ZIR::Core::Library;
using ZIR::Logging::LogManager;
using ZIR::Logging::LogStream;

namespace {

constexpr int kReaders = 8;
constexpr int kConfigurers = 4;
#if defined(ZIR_TEST_SANITIZED)
constexpr int kNewLogsPerThread = 600;
#else
constexpr int kNewLogsPerThread = 3000;
#endif

// Configured before the threads start: number 3 on, level 5; number 4 off.
const LogManager::LogIndex kOn{3, "REGCONCON"};
const LogManager::LogIndex kOff{4, "REGCONCOFF"};

} // namespace

TEST(LogRegistryConcurrency, QueriesOfConfiguredLogsWhileOthersConfigureAndGrowTheTable) {
    ZIRLogTest::TempFile onFile("on"), sharedFile("shared");
    ::setenv("REGCONCON_LOG", onFile.c_str(), 1);
    ::setenv("REGCONCON_LEVEL", "5", 1);
    ::unsetenv("REGCONCOFF_LOG");
    // The new logs: even numbers on one target shared by all of them (opened by whichever thread
    // comes first), odd numbers off; the level is their number's last digit.
    for (int digit = 0; digit < 10; ++digit) {
        const std::string name = "REGCONCNEW" + std::to_string(digit);
        ::setenv((name + "_LEVEL").c_str(), std::to_string(digit).c_str(), 1);
    }
    ::setenv("REGCONCNEW0_LOG", sharedFile.c_str(), 1);
    ::setenv("REGCONCNEW2_LOG", sharedFile.c_str(), 1);
    ::setenv("REGCONCNEW4_LOG", sharedFile.c_str(), 1);
    ::setenv("REGCONCNEW6_LOG", sharedFile.c_str(), 1);
    ::setenv("REGCONCNEW8_LOG", sharedFile.c_str(), 1);
    static const std::string names[10] = {"REGCONCNEW0", "REGCONCNEW1", "REGCONCNEW2", "REGCONCNEW3",
                                          "REGCONCNEW4", "REGCONCNEW5", "REGCONCNEW6", "REGCONCNEW7",
                                          "REGCONCNEW8", "REGCONCNEW9"};

    Library::initialize();
    LogManager& manager = LogManager::instance();
    ASSERT_TRUE(manager.isEnabled(kOn));
    ASSERT_FALSE(manager.isEnabled(kOff));
    LogStream* const onStream = &manager.getLogStream(kOn);

    std::atomic<bool> done{false};
    std::atomic<long> wrong{0};
    std::atomic<long> queries{0};
    std::vector<std::thread> threads;
    for (int r = 0; r < kReaders; ++r) {
        threads.emplace_back([&, r] {
            long asked = 0;
            while (!done.load(std::memory_order_relaxed)) {
                const bool ok = manager.isEnabled(kOn) && manager.isEnabled(5, kOn) &&
                                !manager.isEnabled(6, kOn) && manager.isEnabled(INT_MIN, kOn) &&
                                !manager.isEnabled(kOff) && !manager.isEnabled(INT_MIN, kOff) &&
                                &manager.getLogStream(kOn) == onStream;
                wrong += !ok;
                if (++asked % 64 == 0)
                    ZIRLogTest::writeLine(kOn,
                                          "reader " + std::to_string(r) + " query " + std::to_string(asked));
            }
            queries += asked;
        });
    }
    std::vector<std::thread> configurers;
    for (int c = 0; c < kConfigurers; ++c) {
        configurers.emplace_back([&, c] {
            for (int i = 0; i < kNewLogsPerThread; ++i) {
                // Interleaved numbers, rising: each thread's next number is often a new segment's.
                const unsigned number = 100u + static_cast<unsigned>(i * kConfigurers + c) * 7u;
                const LogManager::LogIndex log{number, names[number % 10].c_str()};
                const bool on = number % 2 == 0;
                const int level = static_cast<int>(number % 10);
                const bool ok = manager.isEnabled(log) == on && manager.isEnabled(level, log) == on &&
                                !manager.isEnabled(level + 1, log);
                wrong += !ok;
                if (on)
                    ZIRLogTest::writeLine(log, "log " + std::to_string(number));
            }
        });
    }
    for (std::thread& t : configurers)
        t.join();
    done = true;
    for (std::thread& t : threads)
        t.join();

    EXPECT_EQ(wrong.load(), 0);
    EXPECT_GT(queries.load(), 0);
    // All even numbers share one stream: the one whichever first query opened.
    LogStream* const shared = &manager.getLogStream({100, "REGCONCNEW0"});
    for (unsigned number = 100; number < 100 + 7u * kConfigurers * kNewLogsPerThread; number += 14)
        ASSERT_EQ(&manager.getLogStream({number, "unused"}), shared) << number;
    Library::terminate();

    const std::vector<std::string> lines = ZIRLogTest::splitLines(ZIRLogTest::readFile(sharedFile.path()));
    EXPECT_EQ(lines.size(), static_cast<std::size_t>(kConfigurers * kNewLogsPerThread / 2));
    for (const std::string& line : lines) {
        ASSERT_EQ(line.compare(0, 5, " log "), 0) << line;
    }
}
