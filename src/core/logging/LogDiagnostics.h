// LogDiagnostics: the reports of a log's misconfiguration, and the handler that receives them.
#ifndef ZIR_SRC_CORE_LOGGING_LOGDIAGNOSTICS_H
#define ZIR_SRC_CORE_LOGGING_LOGDIAGNOSTICS_H

// Internal: what goes wrong in a log's configuration is collected while the configuration is
// built (outside every lock) and handed to the diagnostic handler after it is published, by the
// thread that published it, each cause at most once per log (the log manager keeps which causes
// it reported for each log). The handler is one process-wide pointer: the default writes the text
// to standard error as one line after "ZIR Core: "; null reports nothing.

#include <zir/core/memory/ZIRString.h>

namespace ZIR {
namespace Internal {

// The causes, one bit each.
enum LogDiagnosticCause : unsigned {
    eUnknownPrefixItem = 1,
    eLevelNotANumber = 2,
    eTargetNotOpened = 4,
    eSecondName = 8,
};

// value in decimal, for the texts.
String decimalText(long long value);

void setLogDiagnosticHandler(void (*handler)(const char* text));

// Hands text to the handler now, if there is one; what the handler throws is dropped (a query
// does not throw for a report).
void reportLogDiagnostic(const String& text);

// The reports of one configuration, at most one text per cause.
class LogDiagnosis {
public:
    // The log's description in every text: "log APP (number 3)".
    LogDiagnosis(const char* name, unsigned index);

    unsigned causes() const { return causes_; }
    // Records the text for the cause: the description, ": " and what.
    void add(LogDiagnosticCause cause, const String& what);
    // The checks of a configuration's texts; source names where a text came from ("APP_PREFIX",
    // "LogSettings::prefix").
    void checkPrefix(const char* value, const char* source);
    void checkLevel(const char* value, const char* source);
    void checkTarget(const String& target, bool opened, const char* source);
    // Reports the recorded texts of the causes among `causes`.
    void deliver(unsigned causes) const;

private:
    static constexpr unsigned kCauses = 4;
    String subject_;
    unsigned causes_ = 0;
    String texts_[kCauses];
};

} // namespace Internal
} // namespace ZIR

#endif
