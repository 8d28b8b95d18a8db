// Processes for the tests: the POSIX side is the process id alone (children are made with fork
// where they are needed); Windows starts programs with CreateProcess.

#include "support/Process.h"

#if !defined(_WIN32)

#include <sys/syscall.h>
#include <unistd.h>

namespace ZIRTest {

unsigned long testProcessId() {
    return static_cast<unsigned long>(::getpid());
}

unsigned long systemThreadId() {
    return static_cast<unsigned long>(::syscall(SYS_gettid));
}

unsigned long mainThreadId() {
    return static_cast<unsigned long>(::getpid());
}

} // namespace ZIRTest

#else

#include <windows.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <thread>

namespace ZIRTest {

namespace {

constexpr const char* kChildVariable = "ZIR_TEST_CHILD";
constexpr const char* kParentVariable = "ZIR_TEST_PARENT";

// One argument of a command line as the C runtime splits it again.
std::string quoted(const std::string& arg) {
    // The C runtime reads backslashes literally unless a quote follows them, so they are counted
    // and written only once the next character is known. In a\b the one backslash stays one;
    // before a quote, one backslash becomes 2 * 1 + 1 = 3, which reads back as a backslash and a
    // literal quote.
    std::string text = "\"";
    std::size_t slashes = 0;
    for (char c : arg) {
        if (c == '\\') {
            ++slashes;
            continue;
        }
        text.append(c == '"' ? 2 * slashes + 1 : slashes, '\\');
        slashes = 0;
        text += c;
    }
    text.append(2 * slashes, '\\');
    return text + "\"";
}

std::string thisProgram() {
    char path[MAX_PATH * 4];
    const DWORD n = ::GetModuleFileNameA(nullptr, path, sizeof path);
    // n is the length without the terminating NUL, so a failed call (0) gives an empty string.
    return std::string(path, n);
}

HANDLE openNul() {
    // The TRUE makes the handle inheritable; without it the child could not use it as a standard
    // stream.
    SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    return ::CreateFileA("NUL", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit,
                         OPEN_EXISTING, 0, nullptr);
}

// Starts commandLine with standard input and (unless the output takes it) standard output on NUL,
// standard error (and standard output with both) into a pipe that a thread drains into output;
// waits for the end at most `seconds`, and kills it then.
ProgramOutcome run(const std::string& commandLine, bool withStandardOutput, DWORD flags, int seconds,
                   void (*debugLoop)(const PROCESS_INFORMATION&, ProgramOutcome&) = nullptr) {
    ProgramOutcome outcome;
    // Both pipe ends are created inheritable, then the read end is taken back, so that the child
    // receives only the end it writes to.
    SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    HANDLE readEnd = nullptr, writeEnd = nullptr;
    if (!::CreatePipe(&readEnd, &writeEnd, &inherit, 0)) {
        outcome.output = "CreatePipe failed";
        return outcome;
    }
    ::SetHandleInformation(readEnd, HANDLE_FLAG_INHERIT, 0);
    HANDLE nul = openNul();
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = nul;
    startup.hStdOutput = withStandardOutput ? writeEnd : nul;
    startup.hStdError = writeEnd;
    PROCESS_INFORMATION process{};
    // CreateProcess takes a writable, NUL-terminated command line, hence the copy.
    std::vector<char> line(commandLine.begin(), commandLine.end());
    line.push_back('\0');
    std::fflush(nullptr);
    // The fifth argument, TRUE, passes the inheritable handles on. This process must close its own
    // write end afterwards: while one is open, the drain thread's ReadFile never sees the end of
    // the pipe.
    const BOOL started = ::CreateProcessA(nullptr, line.data(), nullptr, nullptr, TRUE, flags, nullptr,
                                          nullptr, &startup, &process);
    ::CloseHandle(writeEnd);
    ::CloseHandle(nul);
    if (!started) {
        ::CloseHandle(readEnd);
        outcome.output = "CreateProcess failed: " + std::to_string(::GetLastError());
        return outcome;
    }
    outcome.started = true;
    // A pipe holds a limited amount. Were it read only after the wait, a child with much to say
    // would block on a full pipe and count as hung.
    std::thread drain([&] {
        char text[4096];
        DWORD n = 0;
        while (::ReadFile(readEnd, text, sizeof text, &n, nullptr) && n > 0)
            outcome.output.append(text, n);
    });
    // The drain thread is appending to outcome.output meanwhile, so the debug loop gets an outcome
    // of its own. It runs on this thread because Windows delivers debug events only to the thread
    // that created the process. The time bound starts after it returns.
    ProgramOutcome debugged;
    if (debugLoop != nullptr)
        debugLoop(process, debugged);
    if (::WaitForSingleObject(process.hProcess, static_cast<DWORD>(seconds) * 1000u) == WAIT_TIMEOUT) {
        ::TerminateProcess(process.hProcess, 255);
        ::WaitForSingleObject(process.hProcess, INFINITE);
        outcome.hung = true;
    }
    // Returns once no process holds the write end any more; only then may this thread touch
    // outcome.output.
    drain.join();
    ::CloseHandle(readEnd);
    DWORD code = 0;
    ::GetExitCodeProcess(process.hProcess, &code);
    ::CloseHandle(process.hThread);
    ::CloseHandle(process.hProcess);
    // A killed child keeps exited false and status -1, so the 255 given to TerminateProcess is not
    // reported as its own status.
    if (!outcome.hung) {
        outcome.exited = true;
        outcome.status = static_cast<int>(code);
    }
    // Under a debugger the debugger text replaces what came through the pipe.
    if (debugLoop != nullptr)
        outcome.output = debugged.output;
    return outcome;
}

// The debugger's side: every event is answered, the program's debugger text is collected until
// it exits.
void debugUntilExit(const PROCESS_INFORMATION& process, ProgramOutcome& text) {
    for (;;) {
        DEBUG_EVENT event{};
        // The 60 seconds bound the wait for one event, not the whole run.
        if (!::WaitForDebugEvent(&event, 60000))
            return;
        DWORD answer = DBG_CONTINUE;
        if (event.dwDebugEventCode == OUTPUT_DEBUG_STRING_EVENT) {
            const OUTPUT_DEBUG_STRING_INFO& info = event.u.DebugString;
            // The event holds only a length and an address in the other process, so the text is
            // copied across with ReadProcessMemory. Unicode strings and failed reads add nothing.
            std::string chunk(info.nDebugStringLength, '\0');
            SIZE_T n = 0;
            if (info.fUnicode == 0 && ::ReadProcessMemory(process.hProcess, info.lpDebugStringData,
                                                          chunk.data(), chunk.size(), &n)) {
                chunk.resize(n);
                text.output.append(chunk.c_str()); // the text up to its NUL
            }
        } else if (event.dwDebugEventCode == EXCEPTION_DEBUG_EVENT &&
                   event.u.Exception.ExceptionRecord.ExceptionCode != EXCEPTION_BREAKPOINT) {
            // Passes the exception to the program's own handlers, as if no debugger were there;
            // DBG_CONTINUE would mark it as handled. Breakpoints, such as the one Windows raises
            // at startup, are simply continued.
            answer = DBG_EXCEPTION_NOT_HANDLED;
        } else if (event.dwDebugEventCode == LOAD_DLL_DEBUG_EVENT && event.u.LoadDll.hFile != nullptr) {
            ::CloseHandle(event.u.LoadDll.hFile);
        } else if (event.dwDebugEventCode == CREATE_PROCESS_DEBUG_EVENT &&
                   event.u.CreateProcessInfo.hFile != nullptr) {
            ::CloseHandle(event.u.CreateProcessInfo.hFile);
        }
        // The exit event must be continued too before the loop ends, or the process would not
        // finish and the wait in run() would time out.
        const bool last = event.dwDebugEventCode == EXIT_PROCESS_DEBUG_EVENT;
        ::ContinueDebugEvent(event.dwProcessId, event.dwThreadId, answer);
        if (last)
            return;
    }
}

// Static initialization runs on the main thread.
const unsigned long kMainThread = ::GetCurrentThreadId();

} // namespace

unsigned long systemThreadId() {
    return ::GetCurrentThreadId();
}

unsigned long mainThreadId() {
    return kMainThread;
}

unsigned long testProcessId() {
    const char* parent = std::getenv(kParentVariable);
    // A child that starts a child passes on the id it was given, so all of them share the first
    // process's number.
    return parent != nullptr ? std::strtoul(parent, nullptr, 10) : ::GetCurrentProcessId();
}

int childPart() {
    const char* part = std::getenv(kChildVariable);
    return part != nullptr ? std::atoi(part) : -1;
}

ProgramOutcome runCurrentTestPart(int part, int seconds) {
    // Non-null only while a test is running, so this must be called from within one.
    const testing::TestInfo* test = testing::UnitTest::GetInstance()->current_test_info();
    const std::string filter = std::string("--gtest_filter=") + test->test_suite_name() + "." + test->name();
    // The child inherits the environment as it is now, the two variables included.
    ::_putenv_s(kChildVariable, std::to_string(part).c_str());
    ::_putenv_s(kParentVariable, std::to_string(testProcessId()).c_str());
    // run() returns after the child has ended, so both variables can be cleared then. An empty
    // value removes them, and childPart() is -1 here again.
    ProgramOutcome outcome = run(quoted(thisProgram()) + " " + quoted(filter), false, 0, seconds);
    ::_putenv_s(kChildVariable, "");
    ::_putenv_s(kParentVariable, "");
    return outcome;
}

ProgramOutcome runProgram(const std::string& program, const std::vector<std::string>& args, int seconds) {
    // CreateProcess gets no separate program name and takes it from the start of the line; the
    // quotes keep a path with spaces whole.
    std::string line = quoted(program);
    for (const std::string& arg : args)
        line += " " + quoted(arg);
    return run(line, true, 0, seconds);
}

ProgramOutcome runUnderDebugger(const std::string& program, int seconds) {
    // With this flag, processes that the program starts are not debugged themselves.
    return run(quoted(program), true, DEBUG_ONLY_THIS_PROCESS, seconds, &debugUntilExit);
}

} // namespace ZIRTest

#endif
