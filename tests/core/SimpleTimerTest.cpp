/*
 * Fixes the answers a timer gives before a start, after a stop and while still running. Readings
 * of one stored span are compared with each other, while spans of real time are checked only by
 * sign or inequality, since their length varies. Short sleeps give the clock time to advance.
 */
#include <zir/core/SimpleTimer.h>

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

using ZIR::Core::Util::SimpleTimer;

TEST(SimpleTimer, AnswersMinusOneUntilStarted) {
    SimpleTimer fresh;
    EXPECT_EQ(fresh.getElapsedTime(0), -1.0);
    EXPECT_EQ(fresh.getElapsedTime(1), -1.0);
    SimpleTimer onlyStopped;
    onlyStopped.stopTimer();
    EXPECT_EQ(onlyStopped.getElapsedTime(0), -1.0);
    EXPECT_EQ(onlyStopped.getElapsedTime(7), -1.0);
}

TEST(SimpleTimer, UnitsScaleOneSpan) {
    SimpleTimer timer;
    timer.startTimer();
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
    timer.stopTimer();
    const double ms = timer.getElapsedTime(0);
    const double us = timer.getElapsedTime(1);
    EXPECT_GT(ms, 0.0);
    // Unit 0 is milliseconds and unit 1 microseconds, so a span of 2.5 must read as 2500; the
    // comparison tolerates rounding in the last digits.
    EXPECT_DOUBLE_EQ(us, ms * 1000.0);
    // An unknown unit gives 0.0 even though a span exists, unlike the -1.0 of a timer never
    // started.
    EXPECT_EQ(timer.getElapsedTime(2), 0.0);
    EXPECT_EQ(timer.getElapsedTime(-1), 0.0);
}

TEST(SimpleTimer, ReadingStopsTheTimerUntilTheNextStart) {
    SimpleTimer timer;
    timer.startTimer();
    const double first = timer.getElapsedTime(0);
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
    // A timer still running would have grown by the sleep, so exact equality shows that the first
    // reading stopped it.
    EXPECT_EQ(timer.getElapsedTime(0), first);
    EXPECT_GE(first, 0.0);

    timer.startTimer();
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
    const double second = timer.getElapsedTime(0);
    EXPECT_GT(second, 0.0);
    EXPECT_NE(second, first);
}

TEST(SimpleTimer, CopyCarriesTheState) {
    SimpleTimer timer;
    timer.startTimer();
    timer.stopTimer();
    SimpleTimer copy;
    copy = timer;
    EXPECT_EQ(copy.getElapsedTime(1), timer.getElapsedTime(1));
    EXPECT_GE(copy.getElapsedTime(1), 0.0);
}
