#ifndef ZIR_FUZZ_FUZZCHECK_H
#define ZIR_FUZZ_FUZZCHECK_H

// A property that does not hold stops the fuzzer with the failing condition; libFuzzer then saves
// the input as a crash file.

#include <cstdio>
#include <cstdlib>
#include <cstring>

#define FUZZ_CHECK(cond)                                                                                     \
    do {                                                                                                     \
        if (!(cond)) {                                                                                       \
            std::fprintf(stderr, "%s:%d: property does not hold: %s\n", __FILE__, __LINE__, #cond);          \
            std::abort();                                                                                    \
        }                                                                                                    \
    } while (false)

// Reads the next value of type T from the input, zero when the input is used up.
class FuzzInput {
public:
    FuzzInput(const unsigned char* data, std::size_t size) : data_(data), size_(size) {}

    template <class T> T take() {
        T value{};
        const std::size_t n = size_ < sizeof value ? size_ : sizeof value;
        std::memcpy(&value, data_, n);
        data_ += n;
        size_ -= n;
        return value;
    }

    bool empty() const { return size_ == 0; }
    std::size_t size() const { return size_; }
    const unsigned char* data() const { return data_; }

private:
    const unsigned char* data_;
    std::size_t size_;
};

#endif
