// LogDiagnostics: the reports of a log's misconfiguration, and the handler that receives them.

#include "core/logging/LogDiagnostics.h"

#include "core/logging/LogEnvironment.h"

#include <zir/core/detail/BitScan.h>

#include <atomic>
#include <cstdio>

namespace ZIR {
namespace Internal {

namespace {

// Turns faults in a log's configuration into texts and passes them to one process-wide handler.
// The checks of LogDiagnosis compose a text and store it through add in the slot of its cause;
// deliver later sends the slots its caller selects through reportLogDiagnostic. Collecting calls
// no handler, so it can be done well before delivery. The handler pointer is atomic and may be
// exchanged while other threads report; a report under way finishes with the handler it loaded.
void writeToStandardError(const char* text) {
    static_cast<void>(
        std::fprintf(stderr, "ZIR Core: %s\n", text)); // a report that cannot be written is lost
}

std::atomic<void (*)(const char*)> diagnosticHandler{&writeToStandardError};

// The slot of a cause in texts_ is the position of its single bit: eTargetNotOpened, 4, gives 2. A
// new cause needs kCauses raised with it.
unsigned bitIndex(LogDiagnosticCause cause) {
    return detail::trailingZeros64(cause);
}

} // namespace

String decimalText(long long value) {
    char digits[24];
    char* first = digits + sizeof digits;
    // Negated as unsigned, because the magnitude of the lowest long long does not fit a long long.
    unsigned long long magnitude =
        value < 0 ? 0ULL - static_cast<unsigned long long>(value) : static_cast<unsigned long long>(value);
    // Digits are stored from the end backwards, 305 as 5, 0, 3; the body runs once even for 0,
    // which gives "0".
    do {
        *--first = static_cast<char>('0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude != 0);
    if (value < 0)
        *--first = '-';
    return String(first, digits + sizeof digits);
}

void setLogDiagnosticHandler(void (*handler)(const char* text)) {
    diagnosticHandler.store(handler, std::memory_order_release);
}

void reportLogDiagnostic(const String& text) {
    // Loaded once, so that the null test and the call see the same handler.
    void (*handler)(const char*) = diagnosticHandler.load(std::memory_order_acquire);
    if (handler == nullptr)
        return;
    try {
        handler(text.c_str());
    } catch (...) {
        // The host's handler could not take the report: it is lost.
    }
}

LogDiagnosis::LogDiagnosis(const char* name, unsigned index)
    : subject_(String("log ") + name + " (number " + decimalText(index) + ")") {}

void LogDiagnosis::add(LogDiagnosticCause cause, const String& what) {
    // A second text for the same cause replaces the first. The bit is set after the text is
    // stored, so an exception here leaves the cause unmarked.
    texts_[bitIndex(cause)] = subject_ + ": " + what;
    causes_ |= cause;
}

void LogDiagnosis::checkPrefix(const char* value, const char* source) {
    StringVector unknown;
    logPrefixItems(value, &unknown);
    if (unknown.empty())
        return;
    String what =
        String(source) + (unknown.size() == 1 ? " holds the unknown item" : " holds the unknown items");
    for (StringVector::size_type i = 0; i < unknown.size(); ++i)
        what += (i == 0 ? String(" \"") : String(", \"")) + unknown[i] + "\"";
    what += String(", ignored (the items are ") + knownPrefixItems() + ", separated by \";\")";
    add(eUnknownPrefixItem, what);
}

void LogDiagnosis::checkLevel(const char* value, const char* source) {
    // Null counts as a number and returns here, so value is never null in the text below.
    if (isLevelNumber(value))
        return;
    add(eLevelNotANumber,
        String(source) + " \"" + value + "\" is not a number; the level is " + decimalText(logLevel(value)));
}

void LogDiagnosis::checkTarget(const String& target, bool opened, const char* source) {
    if (opened)
        return;
    add(eTargetNotOpened, String("the target \"") + target + "\" (" + source +
                              ") cannot be opened for writing; the log's lines are lost");
}

void LogDiagnosis::deliver(unsigned causes) const {
    // Lowest bit first: with causes 1 and 4 recorded and 6 asked for, only texts_[2] is reported.
    for (unsigned i = 0; i < kCauses; ++i)
        if ((causes & causes_ & (1u << i)) != 0)
            reportLogDiagnostic(texts_[i]);
}

} // namespace Internal
} // namespace ZIR
