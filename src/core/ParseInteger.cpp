// parseIntClamped: the library's atoi, defined for every text.

#include "core/ParseInteger.h"

#include <cctype>
#include <climits>

namespace ZIR {
namespace Internal {

int parseIntClamped(const char* text) {
    while (std::isspace(static_cast<unsigned char>(*text)))
        ++text;
    bool negative = false;
    if (*text == '+' || *text == '-') {
        negative = *text == '-';
        ++text;
    }
    // Accumulated as a magnitude that stops growing once it passes INT_MAX + 1, which is as far as
    // either sign can reach.
    const long long limit = static_cast<long long>(INT_MAX) + 1;
    long long magnitude = 0;
    for (; *text >= '0' && *text <= '9'; ++text) {
        if (magnitude <= limit)
            magnitude = magnitude * 10 + (*text - '0');
    }
    if (negative)
        return magnitude >= limit ? INT_MIN : static_cast<int>(-magnitude);
    return magnitude > INT_MAX ? INT_MAX : static_cast<int>(magnitude);
}

} // namespace Internal
} // namespace ZIR
