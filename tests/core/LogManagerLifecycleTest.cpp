// The log manager's life with logging in it: what terminate closes, what a new manager reads
// again, and that every block of the subsystem comes back, also when an allocation fails.

#include <zir/core/CoreLibrary.h>
#include <zir/core/SystemUtilities.h>
#include <zir/core/exceptions/InternalException.h>
#include <zir/core/logging/FunctionLogger.h>
#include <zir/core/logging/LogManager.h>
#include <zir/core/logging/LogStream.h>
#include <zir/core/logging/LogStreamLocker.h>

#include "support/CountingHooks.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <new>
#include <sstream>
#include <string>

using ZIR::Core::Library;
using ZIR::Logging::FunctionLogger;
using ZIR::Logging::LogManager;
using ZIR::Logging::LogStreamLocker;

namespace {

// The tag separates the files of one run, and the process id keeps test processes running at the
// same time off each other's files.
std::string tempPath(const char* tag) {
    return testing::TempDir() + "zir_lifecycle_" + tag + "_" + std::to_string(::getpid()) + ".log";
}

// A file that cannot be opened also reads as an empty string, so an empty result does not prove
// that the file exists.
std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream all;
    all << in.rdbuf();
    return all.str();
}

// A disabled log returns before its stream is requested. For an enabled one the locker lives until
// the function returns, so it spans the whole insertion.
void writeLine(const LogManager::LogIndex& log, const char* line) {
    LogManager& manager = LogManager::instance();
    if (!manager.isEnabled(log))
        return;
    ZIR::Logging::LogStream& stream = manager.getLogStream(log);
    LogStreamLocker locker(&stream);
    stream.ostr() << line << "\n";
}

} // namespace

TEST(LogManagerLifecycle, TerminateClosesEveryFileTarget) {
    const std::string first = tempPath("first"), second = tempPath("second");
    ::setenv("LIFEA_LOG", first.c_str(), 1);
    ::setenv("LIFEB_LOG", second.c_str(), 1);
    Library::initialize();
    writeLine({0, "LIFEA"}, "to the first file");
    writeLine({1, "LIFEB"}, "to the second file");
    // Flushing a log does not flush its file: the text is still in the file's buffer.
    EXPECT_EQ(readFile(first), "");
    Library::terminate();
    // The leading space comes from the log stream: writeLine adds nothing but the newline. The
    // text was absent before terminate and is complete after it, so closing the target is what
    // brought it to the file.
    EXPECT_EQ(readFile(first), " to the first file\n");
    EXPECT_EQ(readFile(second), " to the second file\n");
    std::remove(first.c_str());
    std::remove(second.c_str());
}

TEST(LogManagerLifecycle, ANewManagerReadsTheEnvironmentAgainAndTruncates) {
    const std::string path = tempPath("again"), other = tempPath("other");
    const LogManager::LogIndex log{3, "LIFEAGAIN"};
    ::setenv("LIFEAGAIN_LOG", path.c_str(), 1);
    Library::initialize();
    writeLine(log, "first life");
    // The configuration is read once per manager.
    ::setenv("LIFEAGAIN_LOG", other.c_str(), 1);
    // The variable already names the other file, yet this line must follow the first one into the
    // original file.
    writeLine(log, "still the first file");
    Library::terminate();
    EXPECT_EQ(readFile(path), " first life\n still the first file\n");

    ::setenv("LIFEAGAIN_LOG", path.c_str(), 1);
    Library::initialize();
    writeLine(log, "second life");
    Library::terminate();
    // Only the new line is left: the two lines of the first life are gone because the new manager
    // truncates the file instead of appending.
    EXPECT_EQ(readFile(path), " second life\n");

    ::unsetenv("LIFEAGAIN_LOG");
    // With the variable removed, a setting carried over from the previous manager would show up as
    // an enabled log.
    Library::initialize();
    EXPECT_FALSE(LogManager::instance().isEnabled(log));
    Library::terminate();
    std::remove(path.c_str());
    std::remove(other.c_str());
}

TEST(LogManagerLifecycle, AManagerThatLogsNothingOpensNothing) {
    const std::string path = tempPath("untouched");
    // Removes any leftover, so the check after terminate can only find a file created by this
    // manager.
    std::remove(path.c_str());
    ::setenv("LIFEIDLE_LOG", path.c_str(), 1);
    Library::initialize();
    Library::terminate();
    EXPECT_FALSE(std::ifstream(path).good());
}

TEST(LogManagerLifecycle, TerminateLeavesTheKOBHook) {
    auto proc = [](const char*, const char*, const char*) -> void* { return nullptr; };
    ZIR::SetKOBGetAddressProc(proc);
    Library::initialize();
    Library::terminate();
    EXPECT_EQ(ZIR::GetKOBGetAddressProc(), proc);
}

// Every block of a manager's life - table, map, streams, count records, indentation entries -
// goes through the hooks and is back after terminate; a failure at any allocation leaks nothing.
TEST(LogManagerLifecycle, EveryAllocationComesBackAlsoWhenOneFails) {
    ZIRTest::installCountingHooks();
    ZIRTest::Counters& counters = ZIRTest::counters();
    const std::string path = tempPath("hooks");
    ::setenv("LIFEHOOKS_LOG", path.c_str(), 1);
    ::setenv("LIFEHOOKS_PREFIX", "threadid;datetime", 1);
    ::setenv("LIFEHOOKS_LEVEL", "2", 1);
    ::setenv("LIFEHOOKSOUT_LOG", "cout", 1);
    ::setenv("LIFEHOOKSDBG_LOG", "debugger", 1);

    // One complete life, used for the clean run and for each failing run. Initialize stands
    // outside the try block, since after its own failure there is nothing to terminate. Any later
    // exception terminates the library first and is then thrown again, so the caller learns of the
    // failed allocation and the next life can initialize.
    auto lifeOfAManager = [&] {
        Library::initialize();
        try {
            const LogManager::LogIndex file{4, "LIFEHOOKS"}, out{1, "LIFEHOOKSOUT"}, dbg{2, "LIFEHOOKSDBG"};
            // Declared inside the try block so that it is destroyed before terminate on both
            // paths, at the normal end of the block and while an exception unwinds. Its destructor
            // therefore runs while the manager still exists.
            FunctionLogger traced("Lifecycle", "life", 1, file);
            writeLine(file, "a line under a tracer");
            writeLine(out, "a line on standard output");
            writeLine(dbg, "a line for the debugger");
        } catch (...) {
            Library::terminate();
            throw;
        }
        Library::terminate();
    };

    // Blocks already outstanding here are not counted as leaks; each life only has to return to
    // this figure.
    const long baseline = counters.outstanding();
    lifeOfAManager();
    const long perLife = counters.allocations.load();
    // Guards against an empty success: if the hooks saw no allocations, the balance below would
    // hold anyway.
    EXPECT_GT(perLife, 0);
    EXPECT_EQ(counters.outstanding(), baseline);

    int failures = 0;
    // Fails the first allocation, then the second, and so on, until a life completes because it
    // makes fewer than k allocations. If a life made 20 and each failure surfaced, rounds 1 to 20
    // would fail and round 21 would end the loop.
    for (long k = 1;; ++k) {
        counters.failAllocation(k);
        bool failed = false;
        try {
            lifeOfAManager();
        } catch (const std::bad_alloc&) {
            failed = true;
            ++failures;
        }
        // Also needed after the completed life, whose k was not reached: no armed failure may
        // remain for later allocations.
        counters.failAllocation(0);
        // Stops at the first leak, because later rounds would inherit the surplus; the message
        // then names the allocation that caused it.
        ASSERT_EQ(counters.outstanding(), baseline) << "allocation " << k << " failed";
        EXPECT_FALSE(Library::isInitialized());
        if (!failed)
            break;
        // Bounds the loop in case each life keeps failing, whatever k is.
        ASSERT_LT(k, 10000);
    }
    // Shows that the injected failures reached past the first few allocations and did surface as
    // std::bad_alloc.
    EXPECT_GT(failures, 5);
    std::remove(path.c_str());
}
