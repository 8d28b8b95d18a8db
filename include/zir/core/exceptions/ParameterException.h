#ifndef ZIR_CORE_EXCEPTIONS_PARAMETEREXCEPTION_H
#define ZIR_CORE_EXCEPTIONS_PARAMETEREXCEPTION_H

// ParameterException: a LogicalException with the what-text "ZIR Parameter exception"; copies, assigns
// and writes exactly as LogicalException does.
// Offered to the framework for bad arguments.

#include <zir/core/ZIRCoreExport.h>
#include <zir/core/exceptions/LogicalException.h>

namespace ZIR {

class ZIR_CORE_EXPORT ParameterException : public LogicalException {
public:
    ParameterException();
    ParameterException(const char* file, int line, const char* message);
    ParameterException(const ParameterException& other);
    ParameterException& operator=(const ParameterException& other);
    ~ParameterException() override;

    ExceptionBase* clone() const override;
};

} // namespace ZIR

#endif
