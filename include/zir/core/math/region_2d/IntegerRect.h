#ifndef ZIR_CORE_MATH_REGION_2D_INTEGERRECT_H
#define ZIR_CORE_MATH_REGION_2D_INTEGERRECT_H

// IntegerRect: a rectangle on the integer grid (a block of pixels), a signed offset and an
// unsigned size (x the width, y the height). A plain value without set algebra.
//
// - Empty when the width or the height is 0; emptiness leaves the other fields as they are, and
//   == compares every field, so two empty rectangles are equal only with equal offsets and sizes.
// - translate() adds with the int2 wrap-around modulo 2^32.
// - toString() is "Empty" or "[o=(x, y), s=(w, h)]"; it throws only what the library allocator
//   throws. operator<< inserts that text whole, so a field width pads it once.

#include <zir/core/ZIRCoreExport.h>
#include <zir/core/math/Vector.h>
#include <zir/core/memory/ZIRString.h>

#include <cstddef>
#include <iosfwd>

namespace ZIR {

class ZIR_CORE_EXPORT IntegerRect {
public:
    IntegerRect() = default;
    IntegerRect(const int2& offset, const size2& size) : offset_(offset), size_(size) {}

    const int2& offset() const { return offset_; }
    const size2& size() const { return size_; }
    void setOffset(const int2& offset) { offset_ = offset; }
    void setSize(const size2& size) { size_ = size; }

    std::size_t width() const { return size_.x; }
    std::size_t height() const { return size_.y; }
    bool isEmpty() const { return size_.x == 0 || size_.y == 0; }

    void translate(const int2& offset) { offset_ += offset; }

    String toString() const;

private:
    int2 offset_;
    size2 size_;
};

inline bool operator==(const IntegerRect& a, const IntegerRect& b) {
    return a.offset().x == b.offset().x && a.offset().y == b.offset().y && a.size().x == b.size().x &&
           a.size().y == b.size().y;
}

inline bool operator!=(const IntegerRect& a, const IntegerRect& b) {
    return !(a == b);
}

ZIR_CORE_EXPORT std::ostream& operator<<(std::ostream& os, const IntegerRect& rect);

} // namespace ZIR

#endif
