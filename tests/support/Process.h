#ifndef ZIR_TESTS_SUPPORT_PROCESS_H
#define ZIR_TESTS_SUPPORT_PROCESS_H

// Processes for the tests, on every system: the identity that names a test's files, a child that
// runs a part of the current test (fork where the system has it; on Windows the test program runs
// the current test again, with ZIR_TEST_CHILD naming the part), other programs run alone or under
// a debugger, and what the system does differently (no fork on Windows).

#include <string>
#include <vector>

#if defined(_WIN32)
#define ZIR_TEST_HAS_FORK 0
#else
#define ZIR_TEST_HAS_FORK 1
#endif

namespace ZIRTest {

// Why a test that needs fork() skips where there is none.
constexpr const char* kNoFork = "Windows has no fork(): no process continues as a copy of another";

// The number that names this test's files: the process id, or in a child of a test on Windows the
// id of the test process that started it (so that both name the same files).
unsigned long testProcessId();

// The system's identifier of the calling thread (gettid, GetCurrentThreadId), and that of the
// program's main thread (on Linux the process id).
unsigned long systemThreadId();
unsigned long mainThreadId();

// How a program ended: its exit status, or the signal that ended it, or still running at the time
// bound (then it was killed). output is what it wrote to standard error (and to standard output
// where the caller asked for it).
struct ProgramOutcome {
    bool started = false;
    bool hung = false;
    bool exited = false;
    int status = -1;
    int signal = 0;
    std::string output;
};

#if defined(_WIN32)
// In a child of the current test: the number of the part it runs (the 0-based count of
// runCurrentTestPart calls in the test), else -1.
int childPart();

// Runs the current test again in a child process, which runs part `part` of it and exits with that
// part's result; its standard error is passed back, its standard output dropped.
ProgramOutcome runCurrentTestPart(int part, int seconds);

// Runs program with args, standard input empty; output collects standard output and standard
// error.
ProgramOutcome runProgram(const std::string& program, const std::vector<std::string>& args, int seconds);

// Runs program under a debugger of this process (the Win32 debugging interface): output is the
// text the program sent to the debugger, in order.
ProgramOutcome runUnderDebugger(const std::string& program, int seconds);
#endif

} // namespace ZIRTest

#endif
