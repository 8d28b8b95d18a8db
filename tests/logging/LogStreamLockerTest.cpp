/*
 * Checks the stream locker: a null stream is refused, one thread may lock the same stream twice,
 * and once both lockers are gone another thread can lock it.
 */
#include <zir/core/exceptions/InternalException.h>
#include <zir/core/logging/LogStream.h>
#include <zir/core/logging/LogStreamLocker.h>

#include <gtest/gtest.h>

#include <thread>

using ZIR::Logging::LogStream;
using ZIR::Logging::LogStreamLocker;

TEST(LogStreamLocker, NullStreamIsRefused) {
    EXPECT_THROW(LogStreamLocker locker(nullptr), ZIR::InternalException);
}

TEST(LogStreamLocker, IsReentrantAndReleases) {
    LogStream stream(ZIR::String("debugger"));
    {
        LogStreamLocker outer(&stream);
        LogStreamLocker inner(&stream);
    }
    bool lockedElsewhere = false;
    // If either locker kept its hold, this thread would wait and join() would hang instead of
    // reporting a failure.
    std::thread([&] {
        LogStreamLocker other(&stream);
        lockedElsewhere = true;
    }).join();
    EXPECT_TRUE(lockedElsewhere);
}
