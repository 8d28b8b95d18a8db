// ParameterException: a LogicalException for bad arguments.

#include <zir/core/exceptions/ParameterException.h>

#include <zir/core/memory/ZIRMemory.h>

namespace ZIR {

namespace {
// Marks a LogicalException as one about arguments by its leading text; the fields and their
// accessors are inherited.
const char* const kWhat = "ZIR Parameter exception";
}

ParameterException::ParameterException() : LogicalException(kWhat, nullptr, 0, nullptr) {}

// The pointers may be null: the base class stores "Undefined" in their place and copies the
// characters otherwise.
ParameterException::ParameterException(const char* file, int line, const char* message)
    : LogicalException(kWhat, file, line, message) {}

ParameterException::ParameterException(const ParameterException& other) = default;

ParameterException& ParameterException::operator=(const ParameterException& other) = default;

ParameterException::~ParameterException() = default;

ExceptionBase* ParameterException::clone() const {
    return ZIR_NEW ParameterException(*this);
}

} // namespace ZIR
