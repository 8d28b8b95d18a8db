#ifndef ZIR_CORE_LOGGING_FILTERINGOUTPUTSTREAMBUF_H
#define ZIR_CORE_LOGGING_FILTERINGOUTPUTSTREAMBUF_H

// FilteringOutputStreambuf<Inserter>: a write-only stream buffer that hands every character to an
// Inserter together with the destination buffer; FilteringOStream<Inserter> is an output stream
// over a buffer of its own of that kind.
//
// Inserter is a default-constructible function object with
//     int operator()(std::streambuf& dest, int c)
// that writes c (and whatever it adds) to dest and returns what writing c returned. It may also
// offer
//     std::streamsize write(std::streambuf& dest, const char* s, std::streamsize n)
// that behaves exactly like n calls of operator() stopping at the first refused character and
// returns how many were taken; runs of characters then reach it whole.
//
// No characters are held here: no put area is ever set, so each character leaves the moment it
// is written. sync() does nothing and does not pass on to the destination (flushing the stream
// does not flush a file). A null destination refuses every character. The destination is not
// owned and must outlive the buffer; the destructor writes nothing.

#include <ios>
#include <ostream>
#include <streambuf>
#include <type_traits>
#include <utility>

namespace ZIR {

namespace detail {
template <class T, class = void> struct HasRunWrite : std::false_type {};
template <class T>
struct HasRunWrite<T, decltype(void(std::declval<T&>().write(std::declval<std::streambuf&>(),
                                                             std::declval<const char*>(),
                                                             std::declval<std::streamsize>())))>
    : std::true_type {};
} // namespace detail

namespace Logging {

template <class Inserter> class FilteringOutputStreambuf : public std::streambuf {
public:
    explicit FilteringOutputStreambuf(std::streambuf* dest) : pDest_(dest), inserter_() {}
    ~FilteringOutputStreambuf() override {}

    FilteringOutputStreambuf(const FilteringOutputStreambuf&) = delete;
    FilteringOutputStreambuf& operator=(const FilteringOutputStreambuf&) = delete;

    Inserter& inserter() { return inserter_; }
    const Inserter& inserter() const { return inserter_; }

protected:
    int_type overflow(int_type c) override {
        if (traits_type::eq_int_type(c, traits_type::eof()))
            return sync();
        if (pDest_ == nullptr)
            return traits_type::eof();
        return inserter_(*pDest_, c);
    }

    std::streamsize xsputn(const char_type* s, std::streamsize n) override {
        if (pDest_ == nullptr || n <= 0)
            return 0;
        if constexpr (ZIR::detail::HasRunWrite<Inserter>::value) {
            return inserter_.write(*pDest_, s, n);
        } else {
            std::streamsize written = 0;
            for (; written < n; ++written) {
                if (traits_type::eq_int_type(inserter_(*pDest_, traits_type::to_int_type(s[written])),
                                             traits_type::eof()))
                    break;
            }
            return written;
        }
    }

    int_type underflow() override { return traits_type::eof(); }
    int sync() override { return 0; }

private:
    std::streambuf* pDest_;
    Inserter inserter_;
};

// The buffer part is built first, over dest's stream buffer at that moment; the stream part is then
// built over the buffer part.
template <class Inserter>
class FilteringOStream : private FilteringOutputStreambuf<Inserter>, public std::ostream {
public:
    explicit FilteringOStream(std::ostream& dest)
        : FilteringOutputStreambuf<Inserter>(dest.rdbuf()),
          std::ostream(static_cast<std::streambuf*>(static_cast<FilteringOutputStreambuf<Inserter>*>(this))) {
    }
    ~FilteringOStream() override {}

    using FilteringOutputStreambuf<Inserter>::inserter;
    // The names both bases declare mean the stream's.
    using std::ostream::char_type;
    using std::ostream::getloc;
    using std::ostream::imbue;
    using std::ostream::int_type;
    using std::ostream::off_type;
    using std::ostream::pos_type;
    using std::ostream::traits_type;
};

} // namespace Logging
} // namespace ZIR

#endif
