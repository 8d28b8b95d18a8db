// Core::Util::SimpleTimer: a stopwatch on the system's performance counter.

#include <zir/core/SimpleTimer.h>

#include "core/platform/Platform.h"

namespace ZIR {
namespace Core {
namespace Util {

// The ticks, the frequency and the span are written before they are read; they start at 0 all the
// same, so that copying a timer that was never started copies defined values.
SimpleTimer::SimpleTimer()
    : startTick_(0), stopTick_(0), frequency_(0), elapsed_(0.0), bStarted_(false), bStopped_(false) {}

void SimpleTimer::startTimer() {
    startTick_ = getTimerTick();
    bStarted_ = true;
    bStopped_ = false;
}

void SimpleTimer::stopTimer() {
    stopTick_ = getTimerTick();
    bStopped_ = true;
}

double SimpleTimer::getElapsedTime(int unit) {
    frequency_ = getTimerFrequency();
    elapsed_ = -1.0;
    const double factor = unit == 0 ? 1000.0 : unit == 1 ? 1e6 : 0.0;
    if (frequency_ == 0 || !bStarted_)
        return elapsed_;
    if (!bStopped_) {
        stopTick_ = getTimerTick();
        bStopped_ = true;
    }
    const long long ticks = stopTick_ - startTick_;
    elapsed_ = (factor / static_cast<double>(frequency_)) * static_cast<double>(ticks);
    return elapsed_;
}

long long SimpleTimer::getTimerTick() {
    return Internal::Platform::queryPerformanceCounter();
}

long long SimpleTimer::getTimerFrequency() {
    return Internal::Platform::queryPerformanceFrequency();
}

} // namespace Util
} // namespace Core
} // namespace ZIR
