// TextStream: the string stream in which the library composes the text forms it returns.
//
// The texts are ZIR::String (ThreadID::asString, IntegerRect::toString, BoundingRect::toString).
// Its buffer comes from ZIRAllocator<char>, so through the allocation hooks, and it has the default
// settings of a string stream but one: a stream turns a failing allocation into badbit and goes on
// with a cut text, and with badbit in its exception mask the allocator's exception passes to the
// caller instead.
#ifndef ZIR_SRC_CORE_TEXTSTREAM_H
#define ZIR_SRC_CORE_TEXTSTREAM_H

#include <zir/core/memory/ZIRAllocator.h>
#include <zir/core/memory/ZIRString.h>

#include <ios>
#include <sstream>
#include <string>

namespace ZIR {
namespace Internal {

class TextStream : public std::basic_ostringstream<char, std::char_traits<char>, ZIRAllocator<char>> {
public:
    TextStream() { exceptions(std::ios_base::badbit); }
};

} // namespace Internal
} // namespace ZIR

#endif
