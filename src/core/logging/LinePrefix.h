// The start of a log line: the prefix items, the date text and the indentation.
#ifndef ZIR_SRC_CORE_LOGGING_LINEPREFIX_H
#define ZIR_SRC_CORE_LOGGING_LINEPREFIX_H

// Internal: the start of a log line, as LoggingInserter writes it before a line's first character:
//     item " " ... item " " then indentation + 1 spaces
// with the items in the order they are added (the inserter adds the thread identity, then the
// date and time) and no spaces at all at an indentation of -1 or below.

#include <cstddef>
#include <ctime>
#include <streambuf>
#include <string_view>

namespace ZIR {
namespace Internal {

// Room for the date text of any std::tm, NUL included.
constexpr std::size_t kDateTextCapacity = 80;

// Writes t as "YYYY/MM/DD hh:mm:ss", NUL-terminated, and returns the length: the full year
// (tm_year + 1900) as a plain decimal number, month (tm_mon + 1), day, hour, minute and second as
// two digits each, with a leading "0" below 10. Fields out of their ranges are written as they
// are (a negative one with its sign); every std::tm fits.
std::size_t formatDateTime(const std::tm& t, char (&text)[kDateTextCapacity]);

// Appends ".mmm" to the date text of the first `length` characters of text: the milliseconds
// (0 to 999) as three digits, NUL-terminated; returns the new length. Room for it is always left
// (kDateTextCapacity holds the widest date text and four characters more).
std::size_t appendMilliseconds(char (&text)[kDateTextCapacity], std::size_t length, int milliseconds);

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
