// LineBuffer: the calling thread's buffer in which a ZIR_LOG line is formatted before it is written.

#include "core/logging/LineBuffer.h"

#include <zir/core/memory/ZIRAllocator.h>

#include <cstring>

namespace ZIR {
namespace Internal {

namespace {
// Formats a log line into a block that each thread owns and reuses. acquire claims the thread's
// buffer and rewinds it, writes to its stream arrive in xsputn or overflow, and both get their
// room from reserve. No lock is needed, since a thread reaches only its own instance; busy_ keeps
// a nested line from overwriting the outer one. The put pointers are the sole record of the
// length, so they are set again whenever block_ changes.
constexpr std::size_t kFirstCapacity = 256;

LineBuffer& callingThreads() {
    thread_local LineBuffer buffer;
    return buffer;
}
} // namespace

LineBuffer* LineBuffer::acquire() {
    LineBuffer& buffer = callingThreads();
    if (buffer.busy_)
        return nullptr;
    buffer.busy_ = true;
    buffer.setp(buffer.block_, buffer.block_ + buffer.capacity_);
    // A refused character leaves the stream bad; without this the thread's later lines would be
    // refused too.
    buffer.stream_.clear();
    return &buffer;
}

LineBuffer::LineBuffer()
    : block_(nullptr), capacity_(0), busy_(false), formatSerial_(0), formatGeneration_(0), imbued_(false),
      stream_(this) {}

void LineBuffer::releaseCallingThreads() {
    LineBuffer& buffer = callingThreads();
    // Freeing during a line would leave the put pointers in released memory.
    if (buffer.busy_ || buffer.block_ == nullptr)
        return;
    ZIRAllocator<char>().deallocate(buffer.block_, buffer.capacity_);
    buffer.block_ = nullptr;
    buffer.capacity_ = 0;
    buffer.setp(nullptr, nullptr);
}

LineBuffer::~LineBuffer() {
    if (block_ != nullptr)
        ZIRAllocator<char>().deallocate(block_, capacity_);
}

bool LineBuffer::reserve(std::size_t more) {
    const std::size_t held = size();
    if (capacity_ - held >= more)
        return true;
    std::size_t capacity = capacity_ != 0 ? capacity_ : kFirstCapacity;
    // With 256 characters held in 256 and 300 more wanted, 512 leaves only 256 free, so 1024 is
    // taken.
    while (capacity - held < more)
        capacity *= 2;
    char* block = nullptr;
    try {
        // The old block is untouched until this succeeds, so a failure keeps the text held so far.
        block = ZIRAllocator<char>().allocate(capacity);
    } catch (...) {
        return false;
    }
    if (held != 0)
        std::memcpy(block, block_, held);
    if (block_ != nullptr)
        ZIRAllocator<char>().deallocate(block_, capacity_);
    block_ = block;
    capacity_ = capacity;
    setp(block_, block_ + capacity_);
    // setp moved the put pointer back to the start; this restores the length.
    pbump(static_cast<int>(held));
    return true;
}

LineBuffer::int_type LineBuffer::overflow(int_type c) {
    // An eof argument carries no character to store, so the call just succeeds.
    if (traits_type::eq_int_type(c, traits_type::eof()))
        return traits_type::not_eof(c);
    if (!reserve(1))
        return traits_type::eof();
    *pptr() = traits_type::to_char_type(c);
    pbump(1);
    return c;
}

std::streamsize LineBuffer::xsputn(const char_type* s, std::streamsize n) {
    if (n <= 0)
        return 0;
    if (!reserve(static_cast<std::size_t>(n)))
        return 0;
    std::memcpy(pptr(), s, static_cast<std::size_t>(n));
    pbump(static_cast<int>(n));
    return n;
}

// Reached when stream() is given a locale. markFormat clears the flag, so a caller that imbues the
// stream itself has to mark afterwards.
void LineBuffer::imbue(const std::locale&) {
    imbued_ = true;
}

} // namespace Internal
} // namespace ZIR
