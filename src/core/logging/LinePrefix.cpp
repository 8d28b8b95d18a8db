// The start of a log line: the prefix items and the indentation.

#include "core/logging/LinePrefix.h"

#include <cstring>

namespace ZIR {
namespace Internal {

// Gathers the pieces of a prefix in a fixed buffer so that the destination usually sees a single
// write. item goes through append, which flushes first when a piece does not fit, and finish pads
// and flushes the rest. finish has to come last: destruction writes nothing out.
void LinePrefixWriter::item(std::string_view text) {
    append(text.data(), text.size());
    append(" ", 1);
}

void LinePrefixWriter::finish(int indent) {
    // Widened before the addition, so an indent of INT_MAX does not overflow; -1 gives 0 and skips
    // the loop.
    long long spaces = static_cast<long long>(indent) + 1;
    while (spaces > 0) {
        if (length_ == sizeof buffer_)
            flush();
        const std::size_t room = sizeof buffer_ - length_;
        const std::size_t run =
            spaces < static_cast<long long>(room) ? static_cast<std::size_t>(spaces) : room;
        std::memset(buffer_ + length_, ' ', run);
        length_ += run;
        spaces -= static_cast<long long>(run);
    }
    flush();
}

void LinePrefixWriter::append(const char* text, std::size_t length) {
    if (length > sizeof buffer_ - length_) {
        flush();
        // Text larger than the whole buffer goes straight to dest_, after the flush so that the
        // order holds.
        if (length > sizeof buffer_) {
            dest_.sputn(text, static_cast<std::streamsize>(length));
            return;
        }
    }
    std::memcpy(buffer_ + length_, text, length);
    length_ += length;
}

void LinePrefixWriter::flush() {
    if (length_ > 0)
        dest_.sputn(buffer_, static_cast<std::streamsize>(length_));
    length_ = 0;
}

} // namespace Internal
} // namespace ZIR
