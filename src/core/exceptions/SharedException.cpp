// SharedException: any standard exception under shared ownership, as a library exception.

#include <zir/core/exceptions/SharedException.h>

#include <zir/core/memory/ZIRMemory.h>

#include <utility>

namespace ZIR {

// Wraps a shared standard exception: the base takes its text while p still owns it, before the
// move into exception_, and a null p yields the base's default text.
SharedException::SharedException(boost::shared_ptr<std::exception> p)
    : ExceptionBase(p ? p->what() : nullptr), exception_(std::move(p)) {}

SharedException::SharedException(const SharedException& other) = default;

SharedException& SharedException::operator=(const SharedException& other) = default;

SharedException::~SharedException() = default;

ExceptionBase* SharedException::clone() const {
    // The clone shares the wrapped exception rather than duplicating it.
    return ZIR_NEW SharedException(*this);
}

const std::exception* SharedException::get() const {
    // The pointer is borrowed, and null if nothing was wrapped.
    return exception_.get();
}

} // namespace ZIR
