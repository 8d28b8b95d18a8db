#ifndef ZIR_CORE_EXCEPTIONS_INTERNALEXCEPTION_H
#define ZIR_CORE_EXCEPTIONS_INTERNALEXCEPTION_H

// InternalException: a LogicalException with the what-text "ZIR Internal exception"; copies, assigns
// and writes exactly as LogicalException does.
// This is the exception the library itself throws, always through ZIR_ASSERT.

#include <zir/core/ZIRCoreExport.h>
#include <zir/core/exceptions/LogicalException.h>

namespace ZIR {

class ZIR_CORE_EXPORT InternalException : public LogicalException {
public:
    InternalException();
    InternalException(const char* file, int line, const char* message);
    InternalException(const InternalException& other);
    InternalException& operator=(const InternalException& other);
    ~InternalException() override;

    ExceptionBase* clone() const override;
};

} // namespace ZIR

#endif
