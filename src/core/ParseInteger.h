// The integer conversion of the library's environment variables.
#ifndef ZIR_SRC_CORE_PARSEINTEGER_H
#define ZIR_SRC_CORE_PARSEINTEGER_H

namespace ZIR {
namespace Internal {

// Converts text as atoi does: leading white space (isspace), an optional "+" or "-", then the
// decimal digits up to the first other character; no digits give 0. Unlike atoi it is defined for
// every input: a value beyond the range of int clamps to INT_MAX or INT_MIN. text must not be null.
int parseIntClamped(const char* text);

} // namespace Internal
} // namespace ZIR

#endif
