// InternalException: a broken rule of the library, the exception ZIR_ASSERT throws.

#include <zir/core/exceptions/InternalException.h>

#include <zir/core/memory/ZIRMemory.h>

namespace ZIR {

namespace {
// Gives LogicalException its own leading text and leaves the storage of file, line and message,
// and their printing, to that class.
const char* const kWhat = "ZIR Internal exception";
}

// The null file and message are stored as "Undefined" by LogicalException::initialize(), so the
// accessors still return readable text.
InternalException::InternalException() : LogicalException(kWhat, nullptr, 0, nullptr) {}

InternalException::InternalException(const char* file, int line, const char* message)
    : LogicalException(kWhat, file, line, message) {}

InternalException::InternalException(const InternalException& other) = default;

InternalException& InternalException::operator=(const InternalException& other) = default;

InternalException::~InternalException() = default;

ExceptionBase* InternalException::clone() const {
    return ZIR_NEW InternalException(*this);
}

} // namespace ZIR
