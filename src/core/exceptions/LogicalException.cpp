// LogicalException: a violated precondition or invariant, with its file, line and message.

#include <zir/core/exceptions/LogicalException.h>

#include <zir/core/memory/ZIRMemory.h>

#include <ostream>

namespace ZIR {

namespace {
// Keeps its own copies of the place and message of a failed check. The public constructors
// delegate to the one that also takes the leading text, which derived classes call directly, and
// that one fills the fields through initialize(). Null pointers become this placeholder there, so
// file() and message() never return null.
const char* const kUndefined = "Undefined";
}

LogicalException::LogicalException() : LogicalException(nullptr, 0, nullptr) {}

LogicalException::LogicalException(const char* file, int line, const char* message)
    : LogicalException("ZIR logical exception", file, line, message) {}

LogicalException::LogicalException(const char* whatText, const char* file, int line, const char* message)
    : ExceptionBase(whatText) {
    initialize(file, line, message);
}

LogicalException::LogicalException(const LogicalException& other) = default;

LogicalException& LogicalException::operator=(const LogicalException& other) {
    if (this != &other) {
        // Copy first so that a failed copy leaves this object as it was.
        String file(other.file_);
        String message(other.message_);
        // The base is assigned before the swaps: if copying its text throws, file_, message_ and
        // line_ still have their old values.
        ExceptionBase::operator=(other);
        file_.swap(file);
        message_.swap(message);
        line_ = other.line_;
    }
    return *this;
}

LogicalException::~LogicalException() = default;

void LogicalException::initialize(const char* file, int line, const char* message) {
    line_ = line;
    file_ = file != nullptr ? file : kUndefined;
    message_ = message != nullptr ? message : kUndefined;
}

ExceptionBase* LogicalException::clone() const {
    return ZIR_NEW LogicalException(*this);
}

void LogicalException::write(std::ostream& os) const {
    os << what() << " " << file_.c_str() << ":" << line_ << " (" << message_.c_str() << ")";
}

const char* LogicalException::file() const {
    return file_.c_str();
}
int LogicalException::line() const {
    return line_;
}
const char* LogicalException::message() const {
    return message_.c_str();
}

} // namespace ZIR
