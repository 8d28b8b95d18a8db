#ifndef ZIR_CORE_EXCEPTIONS_SHAREDEXCEPTION_H
#define ZIR_CORE_EXCEPTIONS_SHAREDEXCEPTION_H

// SharedException: carries any standard exception under shared ownership. The what-text is a copy
// of the wrapped exception's what() taken at construction ("ZIR exception" for an empty pointer,
// whose get() is null). Copies share the wrapped exception; the count changes atomically, so
// copies may be destroyed on different threads. write() prints the what-text.

#include <zir/core/ZIRCoreExport.h>
#include <zir/core/exceptions/ExceptionBase.h>

#include <boost/shared_ptr.hpp>

#include <exception>

namespace ZIR {

class ZIR_CORE_EXPORT SharedException : public ExceptionBase {
public:
    explicit SharedException(boost::shared_ptr<std::exception> p);
    SharedException(const SharedException& other);
    // Takes the source's what-text and shares its wrapped exception.
    SharedException& operator=(const SharedException& other);
    ~SharedException() override;

    ExceptionBase* clone() const override;

    // The wrapped object; ownership stays with the shared pointer.
    const std::exception* get() const;

private:
    boost::shared_ptr<std::exception> exception_;
};

} // namespace ZIR

#endif
