// IntegerRect's text form.

#include <zir/core/math/region_2d/IntegerRect.h>

#include "core/TextStream.h"

#include <ostream>

namespace ZIR {

// Formats a rectangle as its offset and size, or as the word Empty, and the stream operator prints
// that same string.
String IntegerRect::toString() const {
    if (isEmpty())
        return String("Empty");
    Internal::TextStream os;
    os << "[o=" << offset_ << ", s=" << size_ << "]";
    return os.str();
}

std::ostream& operator<<(std::ostream& os, const IntegerRect& rect) {
    return os << rect.toString();
}

} // namespace ZIR
