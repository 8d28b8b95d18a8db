#ifndef ZIR_TESTS_LOGGING_LOGGINGTESTSUPPORT_H
#define ZIR_TESTS_LOGGING_LOGGINGTESTSUPPORT_H

// Helpers of the logging tests: unique file targets, reading them back, writing a line the way a
// client does, the patterns of the line prefix, and a fixture that terminates the library.

#include <zir/core/CoreLibrary.h>
#include <zir/core/ThreadID.h>
#include <zir/core/logging/LogManager.h>
#include <zir/core/logging/LogStream.h>
#include <zir/core/logging/LogStreamLocker.h>

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace ZIRLogTest {

// A path of its own for each tag, test and process; removed when the object ends.
class TempFile {
public:
    explicit TempFile(const std::string& tag) {
        const testing::TestInfo* info = testing::UnitTest::GetInstance()->current_test_info();
        path_ = testing::TempDir() + "zir_" + (info != nullptr ? info->name() : "test") + "_" + tag + "_" +
                std::to_string(::getpid()) + ".log";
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

inline std::string text(const ZIR::String& s) {
    return std::string(s.begin(), s.end());
}

inline std::string myThreadId() {
    return text(ZIR::ThreadID().asString());
}

// In a line pattern, kDate stands for the date and time item: a year of one digit or more, then
// "/MM/DD hh:mm:ss" with two digits each, in range; kDigits for one digit or more. Every other
// character of the pattern stands for itself.
constexpr const char* kDate = "\x01";
constexpr const char* kDigits = "\x02";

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
        if (p == kDate[0]) {
            ok = detail::someDigits(text, at) && detail::literal(text, at, '/') &&
                 detail::digits(text, at, 2, 1, 12) && detail::literal(text, at, '/') &&
                 detail::digits(text, at, 2, 1, 31) && detail::literal(text, at, ' ') &&
                 detail::digits(text, at, 2, 0, 23) && detail::literal(text, at, ':') &&
                 detail::digits(text, at, 2, 0, 59) && detail::literal(text, at, ':') &&
                 detail::digits(text, at, 2, 0, 60);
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

} // namespace ZIRLogTest

#endif
