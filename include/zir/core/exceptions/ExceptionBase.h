#ifndef ZIR_CORE_EXCEPTIONS_EXCEPTIONBASE_H
#define ZIR_CORE_EXCEPTIONS_EXCEPTIONBASE_H

// ExceptionBase: the root of the framework's exception hierarchy. Exceptions are thrown by value,
// copied polymorphically with clone() and printed with write() or operator<<.
//
// what() is the what-text ("ZIR exception" unless a subclass or the caller says otherwise); it
// stays valid while the object lives unchanged. clone() returns a copy made with ZIR_NEW that the
// caller owns and releases with ZIR_DELETE; it never returns null (an allocation failure throws and
// leaves nothing behind). Constructors copy their texts and throw what the allocator throws.

#include <zir/core/ZIRCoreExport.h>
#include <zir/core/memory/ZIRString.h>

#include <exception>
#include <iosfwd>

namespace ZIR {

class ZIR_CORE_EXPORT ExceptionBase : public std::exception {
public:
    ExceptionBase();
    // A copy of text; null keeps the default what-text "ZIR exception".
    explicit ExceptionBase(const char* text);
    ExceptionBase(const ExceptionBase& other);
    ExceptionBase& operator=(const ExceptionBase& other);
    ~ExceptionBase() override;

    const char* what() const noexcept override;
    virtual ExceptionBase* clone() const;
    // Writes the what-text, with no line end.
    virtual void write(std::ostream& os) const;

private:
    String text_;
};

// Calls e.write(os) through the virtual slot and returns os.
ZIR_CORE_EXPORT std::ostream& operator<<(std::ostream& os, const ExceptionBase& e);

} // namespace ZIR

#endif
