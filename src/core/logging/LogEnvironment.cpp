// The parsers of a log's environment variables: N_LOG, N_PREFIX, N_FLUSH and N_LEVEL.

#include "core/logging/LogEnvironment.h"

#include <zir/core/logging/LoggingInserter.h>

#include "core/ParseInteger.h"

#include <cctype>
#include <climits>
#include <cstdlib>

namespace ZIR {
namespace Internal {

namespace {

// Converts the text of a log's environment variables into settings. logVariable fetches a raw
// value and the parser for that variable interprets it, with null standing for unset. Malformed
// text still yields a value rather than an error; isLevelNumber and the unknown list of
// logPrefixItems are how a caller learns of it. Prefix lists pass through splitString and
// stripWhiteSpace before each word is looked up in a table of words and bits.
struct PrefixItemName {
    const char* word;
    unsigned int bit;
};

// A word added here also has to be added to the text of knownPrefixItems, which is written out
// separately.
const PrefixItemName kPrefixItemNames[] = {
    {"datetime", Logging::LoggingInserter::kDateTime},
    {"datetimems", Logging::LoggingInserter::kDateTimeMs},
    {"threadid", Logging::LoggingInserter::kThreadId},
};

} // namespace

const char* logVariable(const String& name, const char* suffix) {
    return std::getenv((name + suffix).c_str());
}

String logTarget(const char* value) {
    return value != nullptr ? String(value) : String();
}

int logLevel(const char* value) {
    return value != nullptr ? parseIntClamped(value) : INT_MIN;
}

bool isLevelNumber(const char* value) {
    if (value == nullptr)
        return true;
    // The cast matters: isspace is undefined for a negative char other than EOF.
    const auto blank = [](char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; };
    const auto digit = [](char c) { return c >= '0' && c <= '9'; };
    const char* c = value;
    while (blank(*c))
        ++c;
    if (*c == '+' || *c == '-')
        ++c;
    if (!digit(*c))
        return false;
    while (digit(*c))
        ++c;
    while (blank(*c))
        ++c;
    // "5x" and "5 6" fail here, although logLevel still takes the leading 5 from them.
    return *c == '\0';
}

bool logFlush(const char* value) {
    // Only the exact text "0" turns flushing off; "00" and "false" turn it on.
    return value != nullptr && value[0] != '\0' && !(value[0] == '0' && value[1] == '\0');
}

unsigned int logPrefixItems(const char* value, StringVector* unknown) {
    unsigned int items = 0;
    if (value == nullptr)
        return items;
    for (const String& item : splitString(String(value))) {
        unsigned int bit = 0;
        for (const PrefixItemName& known : kPrefixItemNames) {
            // The whole word is compared, case included, so "datetimems" never matches "datetime".
            if (item == known.word) {
                bit = known.bit;
                break;
            }
        }
        items |= bit;
        // A bit of 0 means not found, so each table entry needs a nonzero bit.
        if (bit == 0 && unknown != nullptr && !item.empty())
            unknown->push_back(item);
    }
    return items;
}

const char* knownPrefixItems() {
    return "datetime, datetimems, threadid";
}

StringVector splitString(const String& text) {
    StringVector items;
    // One pass over the text: erasing each item from the front would make a long list quadratic,
    // under the manager's lock.
    String::size_type start = 0;
    // "a;;b;" gives "a", "" and "b": after the final separator start equals the size and the loop
    // ends.
    while (start < text.size()) {
        const String::size_type separator = text.find(';', start);
        if (separator == String::npos) {
            items.push_back(stripWhiteSpace(text.substr(start)));
            break;
        }
        items.push_back(stripWhiteSpace(text.substr(start, separator - start)));
        start = separator + 1;
    }
    return items;
}

String stripWhiteSpace(const String& text) {
    static const char blanks[] = " \t";
    const String::size_type first = text.find_first_not_of(blanks);
    if (first == String::npos)
        return String();
    // Everything after the first word is dropped: " threadid x" becomes "threadid".
    const String::size_type end = text.find_first_of(blanks, first);
    return text.substr(first, end == String::npos ? String::npos : end - first);
}

} // namespace Internal
} // namespace ZIR
