// How LoggingInserter tracks where lines start in the text it is given.
//
// A line's prefix is written when its first character arrives, so text is passed on in runs that no
// prefix can interrupt: up to and including a "\n", or to the end of what was given. After a run
// the next character begins a line exactly when the run ended in "\n". When the destination takes
// only part of a run, the state is what writing the characters one by one leaves: the inserter
// takes the line state from a character before it passes the character on, so the first refused
// character decides (a refused "\n" still ends its line).
#ifndef ZIR_SRC_CORE_LOGGING_LINESTART_H
#define ZIR_SRC_CORE_LOGGING_LINESTART_H

#include <zir/core/detail/BitScan.h>

#include <cstddef>
#include <cstdint>
#include <cstring>

// MSVC names no byte order: every system it builds for is little-endian.
#if !defined(_MSC_VER) && (!defined(__BYTE_ORDER__) || __BYTE_ORDER__ != __ORDER_LITTLE_ENDIAN__)
#error "lineRun reads eight characters as one little-endian word"
#endif

namespace ZIR {
namespace Internal {

// The length of the first run of text[0, length): up to and including the first "\n", or all.
inline std::size_t lineRun(const char* text, std::size_t length) {
    // Runs of a log line are short (one insertion each): eight characters at a time beats a call
    // for them. A byte of x is 0 where text holds "\n"; the lowest byte of the mask that has its
    // top bit set is the first such byte (higher ones may be false, never a lower one).
    std::size_t i = 0;
    if (length <= 64) {
        for (; i + 8 <= length; i += 8) {
            std::uint64_t word;
            std::memcpy(&word, text + i, sizeof word);
            const std::uint64_t x = word ^ 0x0a0a0a0a0a0a0a0aULL;
            const std::uint64_t zero = (x - 0x0101010101010101ULL) & ~x & 0x8080808080808080ULL;
            if (zero != 0)
                return i + static_cast<std::size_t>(detail::trailingZeros64(zero) >> 3) + 1;
        }
        for (; i < length; ++i)
            if (text[i] == '\n')
                return i + 1;
        return length;
    }
    const void* newline = std::memchr(text, '\n', length);
    return newline != nullptr ? static_cast<std::size_t>(static_cast<const char*>(newline) - text) + 1
                              : length;
}

// The number of characters of text[0, length) up to and including its last "\n"; 0 when it has none.
inline std::size_t throughLastNewline(const char* text, std::size_t length) {
    while (length != 0 && text[length - 1] != '\n')
        --length;
    return length;
}

// Whether the next character begins a line after a run of `length` characters (length > 0) of
// which the destination took `taken`: the first refused character decides, or the run's last.
inline bool atLineStartAfter(const char* run, std::size_t length, std::size_t taken) {
    return run[taken < length ? taken : length - 1] == '\n';
}

} // namespace Internal
} // namespace ZIR

#endif
