// How the log manager reads a log's configuration from the environment.
//
// A log named N has four variables, N + "_LOG", N + "_PREFIX", N + "_FLUSH" and N + "_LEVEL"; each
// parser here takes the value as the environment holds it, null for an unset variable, so that it
// can be exercised without an environment. LogManager's private members getFileName, getLevel,
// getPrefixItems, getFlush, splitString and stripWhiteSpace forward to them.
#ifndef ZIR_SRC_CORE_LOGGING_LOGENVIRONMENT_H
#define ZIR_SRC_CORE_LOGGING_LOGENVIRONMENT_H

#include <zir/core/memory/ZIRString.h>

namespace ZIR {
namespace Internal {

// The suffixes that form a log's variables from its name.
constexpr const char* kLogTargetSuffix = "_LOG";
constexpr const char* kLogPrefixSuffix = "_PREFIX";
constexpr const char* kLogFlushSuffix = "_FLUSH";
constexpr const char* kLogLevelSuffix = "_LEVEL";

// The value of the environment variable name + suffix, or null when it is unset. The text belongs
// to the environment and stays valid until the variable is next changed.
const char* logVariable(const String& name, const char* suffix);

// N_LOG: the target text verbatim (no trimming); unset gives the empty text, which disables the
// log, as an empty value does.
String logTarget(const char* value);

// N_LEVEL: converted as atoi does, values beyond int clamped to INT_MAX / INT_MIN (text without
// digits gives 0); unset gives INT_MIN.
int logLevel(const char* value);

// Whether an N_LEVEL value is a number: white space, an optional sign, at least one digit, and
// nothing after the digits but white space. Unset (null) counts as one: it gives INT_MIN.
bool isLevelNumber(const char* value);

// N_FLUSH: true when the variable is set to anything but the empty text or "0".
bool logFlush(const char* value);

// N_PREFIX: the prefix item bits of a ";"-separated list. Each item is reduced to its first word
// and compared exactly: "datetime" adds LoggingInserter::kDateTime, "datetimems"
// LoggingInserter::kDateTimeMs and "threadid" LoggingInserter::kThreadId; other items add
// nothing. Unset gives no items. With unknown, the items that name none (empty ones apart) are
// appended to it, as reduced.
unsigned int logPrefixItems(const char* value, StringVector* unknown = nullptr);

// The prefix item words, for the text of a report: "datetime, datetimems, threadid".
const char* knownPrefixItems();

// The items of a ";"-separated list, each reduced to its first word (stripWhiteSpace): an empty
// text gives no item, an empty item between two ";" an empty string, and a final ";" no item.
StringVector splitString(const String& text);

// The first word of text: from its first character that is not a blank (space, tab) up to the
// next blank or the end; the empty string when text holds nothing but blanks.
String stripWhiteSpace(const String& text);

} // namespace Internal
} // namespace ZIR

#endif
