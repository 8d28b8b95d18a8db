// ExceptionBase: the root of the library's exceptions, with its text, clone() and write().

#include <zir/core/exceptions/ExceptionBase.h>

#include <zir/core/memory/ZIRMemory.h>

#include <ostream>

namespace ZIR {

// Holds the text of an exception and offers it through what(), a heap copy through clone() and
// stream output through write().
ExceptionBase::ExceptionBase() : text_("ZIR exception") {}

// A null text falls back to the default, because constructing a string from a null pointer is
// undefined.
ExceptionBase::ExceptionBase(const char* text) : text_(text != nullptr ? text : "ZIR exception") {}

ExceptionBase::ExceptionBase(const ExceptionBase& other) = default;

ExceptionBase& ExceptionBase::operator=(const ExceptionBase& other) = default;

ExceptionBase::~ExceptionBase() = default;

const char* ExceptionBase::what() const noexcept {
    return text_.c_str();
}

ExceptionBase* ExceptionBase::clone() const {
    return ZIR_NEW ExceptionBase(*this);
}

void ExceptionBase::write(std::ostream& os) const {
    os << what();
}

// Printing goes through write(), so the output format is defined there and not here.
std::ostream& operator<<(std::ostream& os, const ExceptionBase& e) {
    e.write(os);
    return os;
}

} // namespace ZIR
