#ifndef ZIR_CORE_EXCEPTIONS_CPURUNTIMEEXCEPTION_H
#define ZIR_CORE_EXCEPTIONS_CPURUNTIMEEXCEPTION_H

// CPURuntimeException: a failure of per-frame or per-pixel execution on the processor, with the
// what-text "CPU per-frame or per-pixel execution failure". The condition is stored and returned
// unchanged; its values are agreed between the clients that throw and catch it. write() prints
// the what-text only.

#include <zir/core/ZIRCoreExport.h>
#include <zir/core/exceptions/ExceptionBase.h>

#include <cstdint>

namespace ZIR {

class ZIR_CORE_EXPORT CPURuntimeException : public ExceptionBase {
public:
    // A 32-bit enumeration with a fixed underlying type: every int32 value is a valid condition.
    enum ExceptionCondition : std::int32_t { eConditionUnspecified = 0 };

    explicit CPURuntimeException(ExceptionCondition condition);
    CPURuntimeException(const CPURuntimeException& other);
    CPURuntimeException& operator=(const CPURuntimeException& other);
    ~CPURuntimeException() override;

    ExceptionBase* clone() const override;

    ExceptionCondition condition() const;

private:
    ExceptionCondition condition_;
};

} // namespace ZIR

#endif
