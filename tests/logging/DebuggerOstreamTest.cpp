// The "debugger" target with a real debugger: the probe's log text appears in the session's
// output under gdb (on Windows: in the debugger text a debugger of the test receives) and is
// dropped when the probe runs alone.

#include "support/Process.h"

#include <gtest/gtest.h>

#if !defined(_WIN32)
#include <sys/wait.h>
#endif

#include <cstdio>
#include <cstdlib>
#include <string>

#ifndef ZIR_DEBUGGER_PROBE
#error "ZIR_DEBUGGER_PROBE names the probe program"
#endif

#if defined(_WIN32)

namespace {

const std::string kProbe = ZIR_DEBUGGER_PROBE;

} // namespace

TEST(DebuggerTarget, TextReachesTheDebuggerSession) {
    const ZIRTest::ProgramOutcome session = ZIRTest::runUnderDebugger(kProbe, 60);
    ASSERT_TRUE(session.started) << session.output;
    EXPECT_TRUE(session.exited && session.status == 0) << session.status;
    // The blank in front of Enter leaves room for the line prefix, which the probe switches on.
    EXPECT_NE(session.output.find(" Enter Probe::main\n"), std::string::npos) << session.output;
    EXPECT_NE(session.output.find("   probe-marker 4711\n"), std::string::npos) << session.output;
    // The probe writes a zero byte between before and -after; the text has to arrive joined, not
    // cut off there.
    EXPECT_NE(session.output.find("   probe-before-after\n"), std::string::npos) << session.output;
    EXPECT_NE(session.output.find(" Exit  Probe::main\n"), std::string::npos) << session.output;
}

TEST(DebuggerTarget, TextIsDroppedWithoutADebugger) {
    const ZIRTest::ProgramOutcome alone = ZIRTest::runProgram(kProbe, {}, 60);
    // Checked first, because a probe that failed to run would lack the text as well.
    ASSERT_TRUE(alone.exited && alone.status == 0) << alone.output;
    EXPECT_EQ(alone.output.find("probe-marker"), std::string::npos) << alone.output;
    EXPECT_EQ(alone.output.find("Probe::main"), std::string::npos) << alone.output;
}

#else

namespace {

// Runs a shell command and returns everything it printed, standard error included.
std::string run(const std::string& command, int* status = nullptr) {
    std::string output;
    // The redirection is appended to the end, so in a pipeline or list it would cover the last
    // command only. If popen fails, the result is empty and status stays as the caller set it.
    FILE* pipe = ::popen((command + " 2>&1").c_str(), "r");
    if (pipe == nullptr)
        return output;
    char buffer[4096];
    std::size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0)
        output.append(buffer, n);
    // Waits for the command to end. The status has the form of waitpid, so callers take it apart
    // with WIFEXITED and WEXITSTATUS.
    const int s = ::pclose(pipe);
    if (status != nullptr)
        *status = s;
    return output;
}

// The probe as a command; in a cross build, inside the emulator that runs the tests.
#ifdef ZIR_TEST_EMULATOR
const std::string kProbe = ZIR_TEST_EMULATOR " '" ZIR_DEBUGGER_PROBE "'";
#else
// The single quotes keep a path with blanks in one piece for the shell.
const std::string kProbe = "'" ZIR_DEBUGGER_PROBE "'";
#endif

} // namespace

TEST(DebuggerTarget, TextReachesTheDebuggerSession) {
#ifdef ZIR_TEST_EMULATOR
    GTEST_SKIP() << "the probe runs inside " ZIR_TEST_EMULATOR ", where the host's gdb cannot trace it";
#endif
    if (std::system("command -v gdb >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "gdb is not installed";
    // The leak check of AddressSanitizer does not work under a tracer, so it is switched off
    // behind any options already set. -nx ignores the user's gdb files, -iex acts before the
    // program is loaded, and the empty input keeps gdb from waiting for an answer.
    const std::string session = run("ASAN_OPTIONS=\"$ASAN_OPTIONS:detect_leaks=0\" gdb -nx -batch -iex 'set "
                                    "debuginfod enabled off' -ex run --args " +
                                    kProbe + " </dev/null");
    // Where tracing is refused the probe's text cannot appear, so this comes before the
    // expectations.
    if (session.find("Operation not permitted") != std::string::npos)
        GTEST_SKIP() << "this machine does not let gdb trace a process:\n" << session;
    EXPECT_NE(session.find(" Enter Probe::main\n"), std::string::npos) << session;
    EXPECT_NE(session.find("   probe-marker 4711\n"), std::string::npos) << session;
    EXPECT_NE(session.find("   probe-before-after\n"), std::string::npos) << session;
    EXPECT_NE(session.find(" Exit  Probe::main\n"), std::string::npos) << session;
    // gdb prints this only for exit status 0.
    EXPECT_NE(session.find("exited normally"), std::string::npos) << session;
}

TEST(DebuggerTarget, TextIsDroppedWithoutADebugger) {
    // Stays -1 if the command cannot be started, which WIFEXITED rejects, so empty output does not
    // pass for dropped text.
    int status = -1;
    const std::string alone = run(kProbe + " </dev/null", &status);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << alone;
    EXPECT_EQ(alone.find("probe-marker"), std::string::npos) << alone;
    EXPECT_EQ(alone.find("Probe::main"), std::string::npos) << alone;
}

#endif
