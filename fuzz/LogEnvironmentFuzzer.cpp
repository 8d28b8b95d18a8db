// The environment parsers of the logging subsystem (N_PREFIX, N_LEVEL) and of the processor count
// (NUMBER_OF_PROCESSORS), through a library cycle per input: set the variables, initialize, query
// the log, write one line to its file, terminate, then read the file back and check the line's
// prefix and the levels against a reference worked out here.
//
// Input: the prefix text, a NUL byte, the level text, a NUL byte, the processor-count text.

#include "FuzzCheck.h"

#include <zir/core/CoreLibrary.h>
#include <zir/core/SystemUtilities.h>
#include <zir/core/ThreadID.h>
#include <zir/core/logging/LogManager.h>
#include <zir/core/logging/LogStream.h>
#include <zir/core/logging/LogStreamLocker.h>

#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <unistd.h>

using namespace ZIR;

namespace {

std::string logFile;

void removeLogFile() {
    if (!logFile.empty()) {
        std::remove(logFile.c_str());
        rmdir(logFile.substr(0, logFile.rfind('/')).c_str());
    }
}

// atoi's reading of the text (through strtoll), with values beyond int clamped.
int expectedInteger(const std::string& text) {
    errno = 0;
    const long long v = std::strtoll(text.c_str(), nullptr, 10);
    if (v > INT_MAX)
        return INT_MAX;
    if (v < INT_MIN)
        return INT_MIN;
    return static_cast<int>(v);
}

// The first word of each ";"-separated item; "datetime" gives bit 1, "threadid" bit 2.
unsigned expectedPrefixItems(const std::string& text) {
    unsigned items = 0;
    std::string rest = text;
    while (!rest.empty()) {
        const std::size_t semicolon = rest.find(';');
        const std::string item = rest.substr(0, semicolon);
        rest = semicolon == std::string::npos ? std::string() : rest.substr(semicolon + 1);
        std::size_t first = 0;
        while (first < item.size() && (item[first] == ' ' || item[first] == '\t'))
            ++first;
        std::size_t end = first;
        while (end < item.size() && item[end] != ' ' && item[end] != '\t')
            ++end;
        const std::string word = item.substr(first, end - first);
        if (word == "datetime")
            items |= 1;
        else if (word == "threadid")
            items |= 2;
    }
    return items;
}

bool digit(char c) {
    return c >= '0' && c <= '9';
}

// Checks "YYYY/MM/DD hh:mm:ss " at the start of text and removes it.
bool takeDateTime(std::string& text) {
    const char* pattern = "dddd/dd/dd dd:dd:dd ";
    const std::size_t n = std::char_traits<char>::length(pattern);
    if (text.size() < n)
        return false;
    for (std::size_t i = 0; i < n; ++i)
        if (pattern[i] == 'd' ? !digit(text[i]) : text[i] != pattern[i])
            return false;
    text.erase(0, n);
    return true;
}

std::string textUpToNul(const unsigned char*& p, const unsigned char* end) {
    std::string s;
    while (p != end && *p != 0)
        s.push_back(static_cast<char>(*p++));
    if (p != end)
        ++p;
    return s;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    char dir[] = "/tmp/zir-fuzz-log-XXXXXX";
    if (mkdtemp(dir) == nullptr)
        std::abort();
    logFile = std::string(dir) + "/fz.log";
    std::atexit(removeLogFile);
    setenv("FZ_LOG", logFile.c_str(), 1);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, std::size_t size) {
    const unsigned char* p = data;
    const unsigned char* end = data + size;
    const std::string prefix = textUpToNul(p, end);
    const std::string level = textUpToNul(p, end);
    const std::string cores = textUpToNul(p, end);

    setenv("FZ_PREFIX", prefix.c_str(), 1);
    if (level.empty())
        unsetenv("FZ_LEVEL");
    else
        setenv("FZ_LEVEL", level.c_str(), 1);
    setenv("NUMBER_OF_PROCESSORS", cores.c_str(), 1);

    const int n = getNumberOfCores();
    const int expectedCores = expectedInteger(cores);
    FUZZ_CHECK(n == (expectedCores >= 1 ? expectedCores : 1));

    const int expectedLevel = level.empty() ? INT_MIN : expectedInteger(level);
    const unsigned expectedItems = expectedPrefixItems(prefix);

    Core::Library::initialize();
    {
        Logging::LogManager& manager = Logging::LogManager::instance();
        const Logging::LogManager::LogIndex log = {3, "FZ"};
        FUZZ_CHECK(manager.isEnabled(log));
        FUZZ_CHECK(manager.isEnabled(expectedLevel, log));
        FUZZ_CHECK(manager.isEnabled(INT_MIN, log));
        if (expectedLevel < INT_MAX)
            FUZZ_CHECK(!manager.isEnabled(expectedLevel + 1, log));
        Logging::LogStream& stream = manager.getLogStream(log);
        Logging::LogStreamLocker lock(&stream);
        stream.ostr() << "x\n";
    }
    Core::Library::terminate(); // closes the file

    std::ifstream in(logFile);
    std::string line((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (expectedItems & 2) {
        const std::string id = convertString(ThreadID().asString()) + " ";
        FUZZ_CHECK(line.compare(0, id.size(), id) == 0);
        line.erase(0, id.size());
    }
    if (expectedItems & 1)
        FUZZ_CHECK(takeDateTime(line));
    FUZZ_CHECK(line == " x\n");
    return 0;
}
