// The start of a log line: the prefix items and the indentation.
#ifndef ZIR_SRC_CORE_LOGGING_LINEPREFIX_H
#define ZIR_SRC_CORE_LOGGING_LINEPREFIX_H

// Internal: the start of a log line, as LoggingInserter writes it before a line's first character:
//     item " " ... item " " then indentation + 1 spaces
// with the items in the order they are added (the inserter adds the thread identity, then the
// date and time, whose text DateText.h makes) and no spaces at all at an indentation of -1 or below.

#include <cstddef>
#include <streambuf>
#include <string_view>

namespace ZIR {
namespace Internal {

// Composes one prefix in a buffer of its own and hands it to dest in one write (a prefix longer
// than the buffer in several). What dest does with the writes is not looked at: a destination
// that refuses characters refuses the line's own characters too, and that is what the caller
// reports.
class LinePrefixWriter {
public:
    explicit LinePrefixWriter(std::streambuf& dest) : dest_(dest) {}
    LinePrefixWriter(const LinePrefixWriter&) = delete;
    LinePrefixWriter& operator=(const LinePrefixWriter&) = delete;

    // Adds text and one space.
    void item(std::string_view text);
    // Adds indent + 1 spaces (none for indent -1 or below) and writes what was composed.
    void finish(int indent);

private:
    void append(const char* text, std::size_t length);
    void flush();

    std::streambuf& dest_;
    std::size_t length_ = 0;
    char buffer_[128];
};

} // namespace Internal
} // namespace ZIR

#endif
