// DebuggerOutputStreambuf: text to the debugger's output channel, dropped when none is attached.

#include <zir/core/logging/DebuggerOstream.h>

#include "core/platform/Platform.h"

namespace ZIR {
namespace Logging {

DebuggerOutputStreambuf::DebuggerOutputStreambuf()
    : bDebuggerPresent_(Internal::Platform::isDebuggerPresent()) {}

DebuggerOutputStreambuf::~DebuggerOutputStreambuf() {}

DebuggerOutputStreambuf::int_type DebuggerOutputStreambuf::overflow(int_type c) {
    if (traits_type::eq_int_type(c, traits_type::eof()))
        return sync();
    if (bDebuggerPresent_) {
        const char text[2] = {traits_type::to_char_type(c), '\0'};
        Internal::Platform::outputDebugString(text);
    }
    return c;
}

// A run goes out in pieces of NUL-terminated text. A NUL character shows nothing, as it would
// alone, and the characters after it still go out.
std::streamsize DebuggerOutputStreambuf::xsputn(const char_type* s, std::streamsize n) {
    if (!bDebuggerPresent_ || n <= 0)
        return n > 0 ? n : 0;
    char piece[256];
    std::size_t length = 0;
    for (std::streamsize i = 0; i < n; ++i) {
        if (s[i] != '\0')
            piece[length++] = s[i];
        if (length != 0 && (length == sizeof piece - 1 || s[i] == '\0' || i + 1 == n)) {
            piece[length] = '\0';
            Internal::Platform::outputDebugString(piece);
            length = 0;
        }
    }
    return n;
}

DebuggerOutputStreambuf::int_type DebuggerOutputStreambuf::underflow() {
    return traits_type::eof();
}

int DebuggerOutputStreambuf::sync() {
    return 0;
}

DebuggerOstream::DebuggerOstream()
    : DebuggerOutputStreambuf(), std::ostream(static_cast<std::streambuf*>(
                                     static_cast<DebuggerOutputStreambuf*>(this))) {}

DebuggerOstream::~DebuggerOstream() {}

} // namespace Logging
} // namespace ZIR
