#ifndef ZIR_CORE_EXCEPTIONS_RESOURCEEXCEPTION_H
#define ZIR_CORE_EXCEPTIONS_RESOURCEEXCEPTION_H

// ResourceException: an exhausted resource, with the what-text "ZIR Resource Exception". It keeps
// the file and message pointers it is given without copying the characters: the texts must
// outlive the exception. Writes as what-text, ": ", file, ":", line, ": ", message; a null text
// writes nothing. It can be copied but not assigned.

#include <zir/core/ZIRCoreExport.h>
#include <zir/core/exceptions/ExceptionBase.h>

#include <cstddef>
#include <iosfwd>

namespace ZIR {

class ZIR_CORE_EXPORT ResourceException : public ExceptionBase {
public:
    // File and message "" (empty texts, not null), line 0.
    ResourceException();
    ResourceException(const char* file, std::size_t line, const char* message);
    ResourceException(const ResourceException& other);
    ResourceException& operator=(const ResourceException&) = delete;
    ~ResourceException() override;

    ExceptionBase* clone() const override;
    void write(std::ostream& os) const override;

    const char* file() const;
    std::size_t line() const;
    const char* message() const;

private:
    const char* file_;
    std::size_t line_;
    const char* message_;
};

} // namespace ZIR

#endif
