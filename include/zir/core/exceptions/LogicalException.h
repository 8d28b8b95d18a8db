#ifndef ZIR_CORE_EXCEPTIONS_LOGICALEXCEPTION_H
#define ZIR_CORE_EXCEPTIONS_LOGICALEXCEPTION_H

// LogicalException: a violated precondition or invariant at a place in the source. It owns copies
// of its file and message texts; a null file or message becomes "Undefined". Writes as
// what-text, " ", file, ":", line, " (", message, ")".

#include <zir/core/ZIRCoreExport.h>
#include <zir/core/exceptions/ExceptionBase.h>
#include <zir/core/memory/ZIRString.h>

#include <iosfwd>

namespace ZIR {

class ZIR_CORE_EXPORT LogicalException : public ExceptionBase {
public:
    // What-text "ZIR logical exception", file and message "Undefined", line 0.
    LogicalException();
    LogicalException(const char* file, int line, const char* message);
    LogicalException(const LogicalException& other);
    LogicalException& operator=(const LogicalException& other);
    ~LogicalException() override;

    ExceptionBase* clone() const override;
    void write(std::ostream& os) const override;

    const char* file() const;
    int line() const;
    const char* message() const;

protected:
    // For subclasses: their own what-text with the fields of the public constructors.
    LogicalException(const char* whatText, const char* file, int line, const char* message);

private:
    void initialize(const char* file, int line, const char* message);

    String file_;
    int line_;
    String message_;
};

} // namespace ZIR

#endif
