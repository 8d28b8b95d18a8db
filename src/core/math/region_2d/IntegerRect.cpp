#include <zir/core/math/region_2d/IntegerRect.h>

#include <zir/core/memory/ZIRAllocator.h>

#include <ostream>
#include <sstream>

namespace ZIR {

String IntegerRect::toString() const {
    if (isEmpty())
        return String("Empty");
    std::basic_ostringstream<char, std::char_traits<char>, ZIRAllocator<char>> os;
    // A stream turns a failing allocation into badbit and goes on with a truncated text; with
    // badbit in the mask the allocator's exception passes instead.
    os.exceptions(std::ios_base::badbit);
    os << "[o=" << offset_ << ", s=" << size_ << "]";
    return os.str();
}

std::ostream& operator<<(std::ostream& os, const IntegerRect& rect) {
    return os << rect.toString();
}

} // namespace ZIR
