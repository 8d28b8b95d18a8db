#ifndef ZIR_CORE_SIMPLETIMER_H
#define ZIR_CORE_SIMPLETIMER_H

// SimpleTimer: a stopwatch on the system's monotonic high-resolution counter. Used by one thread
// at a time; the counter is system-wide, so a timer may be started on one thread and read on
// another.
//
// Unstarted after construction; startTimer() runs it (again from a new start tick); stopTimer()
// or the first getElapsedTime() stops it, and later readings return the same span until the next
// startTimer(). getElapsedTime(unit) answers in milliseconds for unit 0, microseconds for unit 1,
// 0.0 for any other unit, and -1.0 while the timer was never started or when the system cannot
// tell the counter's frequency.

#include <zir/core/ZIRCoreExport.h>

namespace ZIR {
namespace Core {
namespace Util {

class ZIR_CORE_EXPORT SimpleTimer {
public:
    SimpleTimer();

    void startTimer();
    void stopTimer();
    double getElapsedTime(int unit);

private:
    long long getTimerTick();
    long long getTimerFrequency();

    long long startTick_;
    long long stopTick_;
    long long frequency_;
    double elapsed_;
    bool bStarted_;
    bool bStopped_;
};

} // namespace Util
} // namespace Core
} // namespace ZIR

#endif
