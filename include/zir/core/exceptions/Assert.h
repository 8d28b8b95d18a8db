#ifndef ZIR_CORE_EXCEPTIONS_ASSERT_H
#define ZIR_CORE_EXCEPTIONS_ASSERT_H

// ZIR_ASSERT(condition): always compiled in. When condition is false, throws by value
// ZIR::InternalException(file, line, text), with the source file as the compiler names it, the
// line of the assertion and the condition text as written. A single statement: safe inside an
// unbraced if/else, and the condition is evaluated exactly once.

#include <zir/core/exceptions/InternalException.h>

#define ZIR_ASSERT(...)                                                                                      \
    do {                                                                                                     \
        if (!(__VA_ARGS__))                                                                                  \
            throw ::ZIR::InternalException(__FILE__, __LINE__, #__VA_ARGS__);                                \
    } while (false)

#endif
