// LineBuffer: the calling thread's buffer in which a ZIR_LOG line is formatted before it is written.
#ifndef ZIR_SRC_CORE_LOGGING_LINEBUFFER_H
#define ZIR_SRC_CORE_LOGGING_LINEBUFFER_H

// Internal: one per thread, made on the thread's first line and released when the thread ends (or
// by the log manager's terminate(), for the thread that calls it). Its
// characters are held in one block from the library allocator, grown by doubling and kept for the
// thread's next lines; a block that cannot grow refuses the characters (the stream goes bad, the
// line keeps what fitted). The stream over it carries the format state of the log stream the line
// is for (FormatState, and the locale): the buffer remembers which stream's state of which
// generation it holds, so that a thread writing line after line to one target copies it only when
// another writer changed it.

#include <cstddef>
#include <cstdint>
#include <ios>
#include <locale>
#include <ostream>
#include <streambuf>

namespace ZIR {
namespace Internal {

// The part of a stream's state that a line carries from one writer to the next.
struct FormatState {
    std::ios_base::fmtflags flags;
    std::streamsize precision;
    std::streamsize width;
    char fill;

    static FormatState of(const std::ios& stream) {
        return FormatState{stream.flags(), stream.precision(), stream.width(), stream.fill()};
    }
    void applyTo(std::ios& stream) const {
        stream.flags(flags);
        stream.precision(precision);
        stream.width(width);
        stream.fill(fill);
    }
    bool operator==(const FormatState& other) const {
        return flags == other.flags && precision == other.precision && width == other.width &&
               fill == other.fill;
    }
    bool operator!=(const FormatState& other) const { return !(*this == other); }
};

class LineBuffer : public std::streambuf {
public:
    // The calling thread's buffer, emptied and in good state, or null while the thread is
    // formatting a line in it already (a line written from inside another line).
    static LineBuffer* acquire();
    // Gives the buffer back to its thread.
    void release() { busy_ = false; }
    // Releases the calling thread's block, unless a line is being formatted in it (the log
    // manager's terminate(): the terminating thread's buffer goes with the manager, the other
    // threads' when they end).
    static void releaseCallingThreads();

    LineBuffer();
    ~LineBuffer() override;
    LineBuffer(const LineBuffer&) = delete;
    LineBuffer& operator=(const LineBuffer&) = delete;

    std::ostream& stream() { return stream_; }
    const char* data() const { return pbase(); }
    std::size_t size() const { return static_cast<std::size_t>(pptr() - pbase()); }

    // Whether stream() holds the format state of the log stream with this serial number, of this
    // generation.
    bool holdsFormat(std::uint64_t serial, std::uint64_t generation) const {
        return formatSerial_ == serial && formatGeneration_ == generation;
    }
    // Notes that stream() holds that state now; forgetFormat: that it holds none known.
    void markFormat(std::uint64_t serial, std::uint64_t generation) {
        formatSerial_ = serial;
        formatGeneration_ = generation;
        imbued_ = false;
    }
    void forgetFormat() { formatSerial_ = 0; }
    // Whether the line imbued stream() since the state was marked (the locale then goes back to
    // the log stream).
    bool imbued() const { return imbued_; }

protected:
    int_type overflow(int_type c) override;
    std::streamsize xsputn(const char_type* s, std::streamsize n) override;
    void imbue(const std::locale& locale) override;

private:
    // Room for at least `more` characters beyond what is held; false when the block cannot grow.
    bool reserve(std::size_t more);

    char* block_;
    std::size_t capacity_;
    bool busy_;
    // The log stream (its serial number; 0: none) and the generation of its format state that
    // stream() holds.
    std::uint64_t formatSerial_;
    std::uint64_t formatGeneration_;
    bool imbued_;
    std::ostream stream_;
};

} // namespace Internal
} // namespace ZIR

#endif
