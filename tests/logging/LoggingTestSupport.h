#ifndef ZIR_TESTS_LOGGING_LOGGINGTESTSUPPORT_H
#define ZIR_TESTS_LOGGING_LOGGINGTESTSUPPORT_H

// Helpers of the logging tests: unique file targets, reading them back, writing a line the way a
// client does, the patterns of the line prefix, a fixture that terminates the library, and child
// processes with a time bound (for faults that hang or crash a process).

#include <zir/core/CoreLibrary.h>
#include <zir/core/ThreadID.h>
#include <zir/core/logging/LogManager.h>
#include <zir/core/logging/LogStream.h>
#include <zir/core/logging/LogStreamLocker.h>

#include "support/Process.h"

#include <gtest/gtest.h>

#if !defined(_WIN32)
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <chrono>
#include <cstdio>
#include <cstring>
#include <exception>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace ZIRLogTest {

// A path of its own for each tag, test and process; removed when the object ends.
class TempFile {
public:
    explicit TempFile(const std::string& tag) {
        const testing::TestInfo* info = testing::UnitTest::GetInstance()->current_test_info();
        path_ = testing::TempDir() + "zir_" + (info != nullptr ? info->name() : "test") + "_" + tag + "_" +
                std::to_string(ZIRTest::testProcessId()) + ".log";
        std::remove(path_.c_str());
    }
    ~TempFile() { std::remove(path_.c_str()); }
    TempFile(const TempFile&) = delete;
    TempFile& operator=(const TempFile&) = delete;

    const std::string& path() const { return path_; }
    const char* c_str() const { return path_.c_str(); }

private:
    std::string path_;
};

inline std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream all;
    all << in.rdbuf();
    return all.str();
}

inline std::vector<std::string> splitLines(const std::string& text) {
    std::vector<std::string> lines;
    std::string::size_type start = 0;
    while (start < text.size()) {
        const std::string::size_type end = text.find('\n', start);
        if (end == std::string::npos) {
            lines.push_back(text.substr(start));
            break;
        }
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

// Standard output is a text-mode stream on Windows: each "\n" written to it reaches a file as
// "\r\n". consoleText gives what lines written to standard output read as; fromConsoleText gives
// them back as written (on Windows: each "\r\n" as "\n"; any other "\r" stays and shows).
inline std::string consoleText(const std::string& lines) {
#if defined(_WIN32)
    std::string text;
    for (char c : lines)
        text += c == '\n' ? std::string("\r\n") : std::string(1, c);
    return text;
#else
    return lines;
#endif
}
inline std::string fromConsoleText(const std::string& text) {
#if defined(_WIN32)
    std::string lines;
    for (std::size_t i = 0; i < text.size(); ++i)
        if (!(text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n'))
            lines += text[i];
    return lines;
#else
    return text;
#endif
}

inline std::string text(const ZIR::String& s) {
    return std::string(s.begin(), s.end());
}

inline std::string myThreadId() {
    return text(ZIR::ThreadID().asString());
}

// In a line pattern, kDate stands for the date and time item: a year of one digit or more, then
// "/MM/DD hh:mm:ss" with two digits each, in range; kDateMs for the same with "." and three digits
// of milliseconds; kDigits for one digit or more. Every other character of the pattern stands for
// itself.
constexpr const char* kDate = "\x01";
constexpr const char* kDigits = "\x02";
constexpr const char* kDateMs = "\x03";

namespace detail {
inline bool digits(const std::string& s, std::size_t& at, std::size_t count, int low, int high) {
    int value = 0;
    for (std::size_t i = 0; i < count; ++i, ++at) {
        if (at >= s.size() || s[at] < '0' || s[at] > '9')
            return false;
        value = value * 10 + (s[at] - '0');
    }
    return value >= low && value <= high;
}
inline bool someDigits(const std::string& s, std::size_t& at) {
    const std::size_t start = at;
    while (at < s.size() && s[at] >= '0' && s[at] <= '9')
        ++at;
    return at > start;
}
inline bool literal(const std::string& s, std::size_t& at, char c) {
    if (at >= s.size() || s[at] != c)
        return false;
    ++at;
    return true;
}
} // namespace detail

// True when the whole text matches the pattern.
inline bool matches(const std::string& text, const std::string& pattern) {
    std::size_t at = 0;
    for (char p : pattern) {
        bool ok;
        if (p == kDate[0] || p == kDateMs[0]) {
            ok = detail::someDigits(text, at) && detail::literal(text, at, '/') &&
                 detail::digits(text, at, 2, 1, 12) && detail::literal(text, at, '/') &&
                 detail::digits(text, at, 2, 1, 31) && detail::literal(text, at, ' ') &&
                 detail::digits(text, at, 2, 0, 23) && detail::literal(text, at, ':') &&
                 detail::digits(text, at, 2, 0, 59) && detail::literal(text, at, ':') &&
                 detail::digits(text, at, 2, 0, 60);
            if (ok && p == kDateMs[0])
                ok = detail::literal(text, at, '.') && detail::digits(text, at, 3, 0, 999);
        } else if (p == kDigits[0]) {
            ok = detail::someDigits(text, at);
        } else {
            ok = detail::literal(text, at, p);
        }
        if (!ok)
            return false;
    }
    return at == text.size();
}

// The fixture of tests that initialize the library: one that stops half-way (a failed assertion)
// would leave it initialized, so it is terminated after every test.
template <class Base = testing::Test> class LibraryTest : public Base {
protected:
    void TearDown() override {
        if (ZIR::Core::Library::isInitialized())
            ZIR::Core::Library::terminate();
        Base::TearDown();
    }
};

// Writes one line to a log as a client does; false when the log is disabled.
inline bool writeLine(const ZIR::Logging::LogManager::LogIndex& log, const std::string& line) {
    ZIR::Logging::LogManager& manager = ZIR::Logging::LogManager::instance();
    if (!manager.isEnabled(log))
        return false;
    ZIR::Logging::LogStream& stream = manager.getLogStream(log);
    ZIR::Logging::LogStreamLocker locker(&stream);
    stream.ostr() << line << "\n";
    return true;
}

// How long a child process may take before a test counts it as hung: far beyond what the work
// needs (a deadlock never ends), longer under sanitizers and valgrind.
#if defined(ZIR_TEST_SANITIZED)
constexpr int kChildTimeBound = 120;
#else
constexpr int kChildTimeBound = 30;
#endif

// How a child process ended: its exit status (0 when body returned 0), or the signal that ended it,
// or still running at the time bound (then it was killed). output is what it wrote to standard
// error.
struct ChildOutcome {
    bool hung = false;
    bool exited = false;
    int status = -1;
    int signal = 0;
    std::string output;

    bool ok() const { return !hung && exited && status == 0; }
    // Ended by abort(): SIGABRT, or on Windows the exit status 3 that abort() gives.
    bool aborted() const {
#if defined(_WIN32)
        return !hung && exited && status == 3;
#else
        return !hung && signal == SIGABRT;
#endif
    }
    std::string describe() const {
        std::string what = hung     ? "still running at the time bound (killed)"
                           : exited ? "exited with status " + std::to_string(status)
                                    : "ended by signal " + std::to_string(signal) + signalName();
        return what + (output.empty() ? std::string() : ", standard error:\n" + output);
    }

private:
    std::string signalName() const {
#if defined(_WIN32)
        return std::string();
#else
        return " (" + std::string(strsignal(signal)) + ")";
#endif
    }
};

namespace detail {
// Runs body and returns its result as an exit status, reporting an exception on standard error.
template <class Body> int childStatus(Body& body) {
    int status = 1;
    try {
        status = body();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "exception: %s\n", e.what());
    } catch (...) {
        std::fprintf(stderr, "unknown exception\n");
    }
    std::fflush(nullptr);
    return status;
}
} // namespace detail

#if defined(_WIN32)
// Windows has no fork: the child is this program again, running the current test up to the
// inChild call of the same number, where it runs body and exits with its result. The earlier calls
// of the test return at once in the child (their outcome reads as a child that exited with 0), so
// the test's code before the call runs in both processes: keep it to what the body needs (names,
// variables, files). The child's standard output is dropped, its standard error passed back.
template <class Body> ChildOutcome inChild(int seconds, Body body) {
    static std::string test;
    static int calls = 0;
    const testing::TestInfo* info = testing::UnitTest::GetInstance()->current_test_info();
    const std::string current =
        info != nullptr ? std::string(info->test_suite_name()) + "." + info->name() : "";
    if (current != test) {
        test = current;
        calls = 0;
    }
    const int part = calls++;
    ChildOutcome outcome;
    if (ZIRTest::childPart() >= 0) {
        if (ZIRTest::childPart() == part)
            std::_Exit(detail::childStatus(body));
        outcome.exited = true;
        outcome.status = 0;
        return outcome;
    }
    const ZIRTest::ProgramOutcome child = ZIRTest::runCurrentTestPart(part, seconds);
    outcome.hung = child.hung;
    outcome.exited = child.exited;
    outcome.status = child.status;
    outcome.output = child.output;
    return outcome;
}
#else
// Runs body in a child process (fork) and waits at most `seconds` for it; a child that is still
// running then is killed. body's result is the child's exit status; the child never returns into
// the test. Call it while the test process runs no other thread.
template <class Body> ChildOutcome inChild(int seconds, Body body) {
    ChildOutcome outcome;
    int errors[2];
    if (::pipe(errors) != 0) {
        outcome.output = "pipe failed";
        return outcome;
    }
    std::fflush(nullptr);
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(errors[0]);
        ::dup2(errors[1], STDERR_FILENO);
        ::close(errors[1]);
        ::_exit(detail::childStatus(body));
    }
    ::close(errors[1]);
    if (child < 0) {
        ::close(errors[0]);
        outcome.output = "fork failed";
        return outcome;
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    int status = 0;
    bool ended = false;
    bool open = true;
    while (!ended) {
        pollfd readable{errors[0], POLLIN, 0};
        if (open && ::poll(&readable, 1, 10) > 0) {
            char text[4096];
            const ssize_t n = ::read(errors[0], text, sizeof text);
            if (n > 0)
                outcome.output.append(text, static_cast<std::size_t>(n));
            else
                open = false;
        } else if (!open) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        ended = ::waitpid(child, &status, WNOHANG) == child;
        if (!ended && std::chrono::steady_clock::now() > deadline) {
            ::kill(child, SIGKILL);
            ::waitpid(child, &status, 0);
            outcome.hung = true;
            ended = true;
        }
    }
    char text[4096];
    ssize_t n;
    while (open && (n = ::read(errors[0], text, sizeof text)) > 0)
        outcome.output.append(text, static_cast<std::size_t>(n));
    ::close(errors[0]);
    if (!outcome.hung) {
        outcome.exited = WIFEXITED(status);
        outcome.status = outcome.exited ? WEXITSTATUS(status) : -1;
        outcome.signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
    }
    return outcome;
}
#endif

// In a child: reports a failed check on standard error (which inChild passes back) and counts it.
inline int& childFailures() {
    static int failures = 0;
    return failures;
}
inline void childCheck(bool ok, const std::string& what) {
    if (!ok) {
        ++childFailures();
        std::fprintf(stderr, "check failed: %s\n", what.c_str());
    }
}

} // namespace ZIRLogTest

#endif
