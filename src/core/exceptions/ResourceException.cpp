// ResourceException: an exhausted resource, with the place and message of the failure.

#include <zir/core/exceptions/ResourceException.h>

#include <zir/core/memory/ZIRMemory.h>

#include <ostream>

namespace ZIR {

namespace {
// Reports a resource failure with its place and message, keeping the file and message as the bare
// pointers it was given.
const char* const kWhat = "ZIR Resource Exception";
}

ResourceException::ResourceException() : ExceptionBase(kWhat), file_(""), line_(0), message_("") {}

// The characters are not copied, so both strings must outlive this object and its copies; string
// literals do.
ResourceException::ResourceException(const char* file, std::size_t line, const char* message)
    : ExceptionBase(kWhat), file_(file), line_(line), message_(message) {}

ResourceException::ResourceException(const ResourceException& other) = default;

ResourceException::~ResourceException() = default;

ExceptionBase* ResourceException::clone() const {
    return ZIR_NEW ResourceException(*this);
}

void ResourceException::write(std::ostream& os) const {
    os << what() << ": ";
    if (file_ != nullptr)
        os << file_;
    os << ":" << line_ << ": ";
    if (message_ != nullptr)
        os << message_;
}

const char* ResourceException::file() const {
    return file_;
}
std::size_t ResourceException::line() const {
    return line_;
}
const char* ResourceException::message() const {
    return message_;
}

} // namespace ZIR
