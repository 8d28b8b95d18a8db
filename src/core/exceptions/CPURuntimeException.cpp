// CPURuntimeException: a failure of per-frame or per-pixel execution, with its condition.

#include <zir/core/exceptions/CPURuntimeException.h>

#include <zir/core/memory/ZIRMemory.h>

namespace ZIR {

// Pairs a fixed text, held by the base class, with the condition given at construction, which
// copies and clones carry along unchanged.
CPURuntimeException::CPURuntimeException(ExceptionCondition condition)
    : ExceptionBase("CPU per-frame or per-pixel execution failure"), condition_(condition) {}

CPURuntimeException::CPURuntimeException(const CPURuntimeException& other) = default;

CPURuntimeException& CPURuntimeException::operator=(const CPURuntimeException& other) = default;

CPURuntimeException::~CPURuntimeException() = default;

ExceptionBase* CPURuntimeException::clone() const {
    // Naming this class keeps condition_ in the clone; copying as ExceptionBase would slice it off
    // and leave only the text.
    return ZIR_NEW CPURuntimeException(*this);
}

CPURuntimeException::ExceptionCondition CPURuntimeException::condition() const {
    return condition_;
}

} // namespace ZIR
