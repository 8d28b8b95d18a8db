// The parsers of the environment variables, called directly: N_PREFIX (the list split into first
// words, and the prefix item bits), N_LEVEL and the processor count (NUMBER_OF_PROCESSORS, both
// read as atoi does with values beyond int clamped), checked against a reference worked out here
// on the standard string. The line prefix the items make is written too and checked.
//
// Input: the prefix text, a NUL byte, the level text, a NUL byte, the processor-count text.

#include "FuzzCheck.h"

#include "core/ParseInteger.h"
#include "core/logging/LinePrefix.h"
#include "core/logging/LogEnvironment.h"

#include <zir/core/logging/LoggingInserter.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

using namespace ZIR;

namespace {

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

// The first word of each ";"-separated item.
std::vector<std::string> expectedItems(const std::string& text) {
    std::vector<std::string> items;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t stop = text.find(';', start);
        if (stop == std::string::npos)
            stop = text.size();
        std::size_t first = start;
        while (first < stop && (text[first] == ' ' || text[first] == '\t'))
            ++first;
        std::size_t end = first;
        while (end < stop && text[end] != ' ' && text[end] != '\t')
            ++end;
        items.push_back(text.substr(first, end - first));
        start = stop + 1;
    }
    return items;
}

// "datetime" gives the date bit, "threadid" the thread bit.
unsigned expectedPrefixItems(const std::vector<std::string>& items) {
    unsigned bits = 0;
    for (const std::string& word : items) {
        if (word == "datetime")
            bits |= Logging::LoggingInserter::kDateTime;
        else if (word == "datetimems")
            bits |= Logging::LoggingInserter::kDateTimeMs;
        else if (word == "threadid")
            bits |= Logging::LoggingInserter::kThreadId;
    }
    return bits;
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

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, std::size_t size) {
    const unsigned char* p = data;
    const unsigned char* end = data + size;
    const std::string prefix = textUpToNul(p, end);
    const std::string level = textUpToNul(p, end);
    const std::string cores = textUpToNul(p, end);

    const std::vector<std::string> items = expectedItems(prefix);
    FUZZ_CHECK(convertString(Internal::splitString(convertString(prefix))) == items);
    const unsigned bits = expectedPrefixItems(items);
    FUZZ_CHECK(Internal::logPrefixItems(prefix.c_str()) == bits);
    FUZZ_CHECK(Internal::logPrefixItems(nullptr) == 0);

    FUZZ_CHECK(Internal::logLevel(level.c_str()) == expectedInteger(level));
    FUZZ_CHECK(Internal::parseIntClamped(cores.c_str()) == expectedInteger(cores));
    FUZZ_CHECK(Internal::logTarget(cores.c_str()) == convertString(cores));

    // The prefix of those items at the level taken as an indentation (kept small: the spaces are
    // written out).
    const int indent = Internal::logLevel(level.c_str()) % 300;
    std::stringbuf line;
    Internal::LinePrefixWriter writer(line);
    std::string expected;
    for (const std::string& word : items) {
        writer.item(word);
        expected += word + " ";
    }
    writer.finish(indent);
    if (indent >= 0)
        expected += std::string(static_cast<std::size_t>(indent) + 1, ' ');
    FUZZ_CHECK(line.str() == expected);
    return 0;
}
